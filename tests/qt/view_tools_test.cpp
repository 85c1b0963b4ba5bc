// The find bar and the command line in the real window: Find searches the
// whole scrollback of the pane that had the focus (and nothing that left
// it), text and bytes as the pane shows them; the command line, against
// ovalis-sim on loopback, sends a typed command once with its line end, in
// text and in hex mode, and recalls Last Commands with Up.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QtTest>

#include "app/lintrova_app.h"
#include "app/qt/main_frame.h"
#include "app/qt/status_panes.h"
#include "app/qt/terminal_session.h"
#include "app/window_commands.h"
#include "commands/qt/command_line_bar.h"
#include "settings/settings_table.h"
#include "tests/qt/window_fixture.h"
#include "tests/sim/sim_process.h"
#include "tests/support/temp_dir.h"
#include "traffic/qt/find_bar.h"
#include "traffic/qt/pane_views.h"
#include "traffic/qt/qt_pane_output.h"
#include "traffic/qt/view_options_dialog.h"

using namespace lintrova;

namespace {

// The command lines ovalis-sim recorded, without their time.
QStringList Recorded(const std::filesystem::path& file) {
  QStringList lines;
  for (const QString& line : QString::fromStdString(testing::ReadFile(file)).split('\n', Qt::SkipEmptyParts))
    lines << line.section(' ', 2);
  return lines;
}

// The bytes of the newest command record: exactly what was written.
QString LastCommandSent(TerminalSession& session) {
  return QString::fromStdString(session.doc().CommandRecords().back()->data);
}

}  // namespace

class ViewToolsTest : public QObject {
  Q_OBJECT

 private slots:
  void findSearchesTheWholeScrollbackOfTheFocusedPane() {
    testing::WindowFixture window;
    CMainFrame& frame = window.frame();
    QVERIFY(frame.action(cmd::kFind)->shortcut() == QKeySequence(QStringLiteral("Ctrl+F")));
    frame.paneOutput().SetScrollbackLines(100);
    for (int n = 0; n < 150; ++n) frame.panes().InsertText(1, "L" + std::to_string(n) + "# Vol40\r\n", 0);
    frame.panes().InsertText(1, "\x02PWR\x03 end", 0);
    frame.paneOutput().Flush();
    frame.show();
    frame.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&frame));
    frame.view(1)->edit()->setFocus();
    QVERIFY(QTest::qWaitFor([&] { return frame.view(1)->edit()->hasFocus(); }));

    frame.Dispatch(cmd::kFind);
    FindBar* bar = frame.findBar();
    QVERIFY(bar->parentWidget() == frame.view(1));
    QVERIFY(bar->pane() == frame.view(1)->edit());
    QVERIFY(bar->isVisible());
    QVERIFY(frame.AutoScroll());

    // Each line the pane keeps, and nothing before its scrollback.
    const int kept = frame.view(1)->edit()->document()->blockCount();
    QVERIFY(kept <= 100);
    QTest::keyClicks(bar->field(), "# vol");
    QCOMPARE(static_cast<int>(bar->Matches().size()), kept - 1);
    QCOMPARE(bar->countLabel()->text(), QStringLiteral("1 of %1").arg(kept - 1));
    QVERIFY(!frame.AutoScroll());  // a shown match is not carried away by new text
    bar->matchCase()->setChecked(true);
    QCOMPARE(bar->countLabel()->text(), QStringLiteral("No match"));
    bar->field()->clear();
    QTest::keyClicks(bar->field(), "L10#");
    QCOMPARE(bar->countLabel()->text(), QStringLiteral("No match"));  // left the scrollback
    bar->field()->clear();
    QTest::keyClicks(bar->field(), "L149#");
    QCOMPARE(bar->countLabel()->text(), QStringLiteral("1 of 1"));
    QCOMPARE(frame.view(1)->edit()->SelectedText(), QStringLiteral("L149#"));

    // Bytes as the pane shows them (control pictures), and a line end.
    bar->field()->clear();
    QTest::keyClicks(bar->field(), "Vol40%0D%02PWR%03");
    QCOMPARE(bar->countLabel()->text(), QStringLiteral("1 of 1"));
    QCOMPARE(frame.view(1)->edit()->SelectedText(), QString::fromUtf8("Vol40\n\u2402PWR\u2403"));

    // Next and Previous wrap; Escape closes and gives the pane the focus.
    bar->field()->clear();
    QTest::keyClicks(bar->field(), "L14");
    QCOMPARE(bar->countLabel()->text(), QStringLiteral("1 of 10"));
    QTest::keyClick(bar->field(), Qt::Key_Return, Qt::ShiftModifier);
    QCOMPARE(bar->countLabel()->text(), QStringLiteral("10 of 10"));
    QTest::keyClick(bar->field(), Qt::Key_Return);
    QCOMPARE(bar->countLabel()->text(), QStringLiteral("1 of 10"));
    QTest::keyClick(bar->field(), Qt::Key_Escape);
    QVERIFY(!bar->isVisible());
    QVERIFY(QTest::qWaitFor([&] { return frame.view(1)->edit()->hasFocus(); }));
  }

  // The timing options of View Options: off at first, stored on OK in the
  // program's settings and the profile, and the latency item cleared when
  // the timing is switched off.
  void viewOptionsStoreTheTimingOptions() {
    testing::WindowFixture window;
    CMainFrame& frame = window.frame();
    auto* dialog = qobject_cast<CDialogViewOptions*>(frame.OpenViewOptions(false));
    QVERIFY(dialog != nullptr);
    QVERIFY(!dialog->chunkTiming->isChecked());
    QVERIFY(!dialog->silenceBreak->isChecked());
    QVERIFY(!dialog->silenceMs->isEnabled());
    dialog->chunkTiming->setChecked(true);
    dialog->silenceBreak->setChecked(true);
    dialog->silenceMs->setValue(300);
    dialog->accept();
    QVERIFY(window.app().settings.chunkTiming);
    QCOMPARE(window.app().settings.silenceBreakMs, 300);
    QCOMPARE(GetSetting(window.store(), settings::ChunkTiming), 1);
    QCOMPARE(GetSetting(window.store(), settings::SilenceBreakMs), 300);

    frame.statusPanes().SetText(StatusPanes::kLatency, QStringLiteral("Latency 12.0 ms"));
    dialog = qobject_cast<CDialogViewOptions*>(frame.OpenViewOptions(false));
    QVERIFY(dialog->silenceMs->isEnabled());
    dialog->chunkTiming->setChecked(false);
    dialog->silenceBreak->setChecked(false);
    dialog->accept();
    QVERIFY(!window.app().settings.chunkTiming);
    QCOMPARE(window.app().settings.silenceBreakMs, 0);
    QCOMPARE(frame.statusPanes().Text(StatusPanes::kLatency), QString());
  }

  void commandLineSendsOnceWithItsLineEnd() {
    testing::TempDir dir;
    testing::SimProcess sim({"--telnet-port", "0", "--no-rarura", "--record-commands", (dir / "sent").string()});
    QVERIFY(sim.Ready());
    ProfileStore store(dir / "p.conf");
    RecordingPrompt prompt;
    RequestQueue requests;
    CLintrovaApp app(store, prompt, requests);
    QVERIFY(app.InitInstance("/NOPOPUP /IP=127.0.0.1," + std::to_string(sim.Port("telnet"))));
    CMainFrame frame(app);
    TerminalSession session(app, frame);
    frame.show();
    QVERIFY(
        QTest::qWaitFor([&] { return frame.view(1)->edit()->toPlainText().contains("Login Administrator"); }, 15000));

    CommandLineBar* line = frame.commandLine();
    QVERIFY(!line->isVisible());
    frame.Dispatch(cmd::kCommandLine);
    QVERIFY(line->isVisible());
    QVERIFY(frame.action(cmd::kCommandLine)->isChecked());
    QCOMPARE(GetSetting(store, settings::CommandLineShown), 1);

    // Text with an escape and the LF line end: seen first, then sent once.
    line->lineEndBox()->setCurrentIndex(static_cast<int>(LineEnd::Lf));
    QTest::keyClicks(line->field(), "VOL=3%33");
    QCOMPARE(line->preview()->text(), QStringLiteral("Sends [56][4F][4C][3D][33][33][0A]"));
    QTest::keyClick(line->field(), Qt::Key_Return);
    QVERIFY(line->field()->text().isEmpty());
    QVERIFY(QTest::qWaitFor([&] { return frame.view(1)->edit()->toPlainText().contains("Vol33"); }, 10000));
    QCOMPARE(Recorded(dir / "sent").filter("VOL").join('|'), QStringLiteral("VOL=33"));
    QCOMPARE(LastCommandSent(session), QStringLiteral("VOL=33\n"));

    // No line end: the device has the text but no command yet; a bare LF
    // from an empty line completes it.
    line->lineEndBox()->setCurrentIndex(static_cast<int>(LineEnd::None));
    QTest::keyClicks(line->field(), "MUTE1");
    QTest::keyClick(line->field(), Qt::Key_Return);
    QCOMPARE(LastCommandSent(session), QStringLiteral("MUTE1"));
    line->lineEndBox()->setCurrentIndex(static_cast<int>(LineEnd::Lf));
    QTest::keyClick(line->field(), Qt::Key_Return);
    QVERIFY(QTest::qWaitFor([&] { return frame.view(1)->edit()->toPlainText().contains("Mut1"); }, 10000));
    QCOMPARE(Recorded(dir / "sent").filter("MUTE").join('|'), QStringLiteral("MUTE1"));

    // Hex mode with CR LF; a refused line sends nothing.
    line->hexBox()->setChecked(true);
    line->lineEndBox()->setCurrentIndex(static_cast<int>(LineEnd::CrLf));
    QTest::keyClicks(line->field(), "56 4F 4C 3G");
    QTest::keyClick(line->field(), Qt::Key_Return);
    QCOMPARE(line->preview()->text(), QStringLiteral("'G' at position 11 is not a hexadecimal digit."));
    QCOMPARE(line->field()->text(), QStringLiteral("56 4F 4C 3G"));
    line->field()->clear();
    QTest::keyClicks(line->field(), "56 4F 4C 3F");
    QTest::keyClick(line->field(), Qt::Key_Return);
    QVERIFY(QTest::qWaitFor([&] { return Recorded(dir / "sent").contains("VOL?"); }, 10000));
    QCOMPARE(LastCommandSent(session), QStringLiteral("VOL?\r\n"));
    QCOMPARE(Recorded(dir / "sent").filter("VOL").join('|'), QStringLiteral("VOL=33|VOL?"));
    QCOMPARE(GetSetting(store, settings::CommandLineHex), 1);
    QCOMPARE(GetSetting(store, settings::CommandLineEnd), 3);

    // Up walks Last Commands, newest first, in the line's mode; Down comes
    // back to what was being typed.
    QCOMPARE(QString::fromStdString(session.LastCommands().front()), QStringLiteral("VOL?\r\n"));
    QTest::keyClicks(line->field(), "02");
    QTest::keyClick(line->field(), Qt::Key_Up);
    QCOMPARE(line->field()->text(), QStringLiteral("56 4F 4C 3F"));
    QTest::keyClick(line->field(), Qt::Key_Up);
    QCOMPARE(line->field()->text(), QString());  // the bare line end sent above
    QTest::keyClick(line->field(), Qt::Key_Up);
    QCOMPARE(line->field()->text(), QStringLiteral("4D 55 54 45 31"));
    for (int n = 0; n < 3; ++n) QTest::keyClick(line->field(), Qt::Key_Down);
    QCOMPARE(line->field()->text(), QStringLiteral("02"));
  }
};

QTEST_MAIN(ViewToolsTest)
#include "view_tools_test.moc"
