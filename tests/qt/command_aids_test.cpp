// Shortcut keys and hex strings in the window, on a serial connection to a
// pseudo-terminal: Ctrl/Shift+F keys in a pane and the tool-bar buttons
// send their stored commands; the Shortcut Keys Dialog's field rules, Clear
// All, OK (the tool bars relabelled), Import and Export; the Send Hex
// Strings window, one at most, sending and keeping its list.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>
#include <QtTest>

#include "app/lintrova_app.h"
#include "app/qt/command_actions.h"
#include "app/qt/main_frame.h"
#include "app/qt/terminal_session.h"
#include "app/window_commands.h"
#include "commands/command_aid_messages.h"
#include "commands/qt/dialog_send_hex_strings.h"
#include "commands/qt/dialog_shortcut_keys.h"
#include "persistence/shortcut_key_file.h"
#include "settings/settings_table.h"
#include "tests/qt/window_fixture.h"
#include "tests/support/pseudo_terminal.h"
#include "tests/support/temp_dir.h"
#include "traffic/qt/pane_views.h"
#include "traffic/qt/qt_pane_output.h"
#include "traffic/qt/rich_edit_comm.h"
#include "ui/qt/combo_box_cus.h"

using namespace lintrova;
namespace s = lintrova::settings;

namespace {

// The window with its terminal session on a serial port that is a
// pseudo-terminal of the test's own.
struct SerialWindow : testing::SerialWindow {
  std::vector<std::string> Shown() const {
    std::vector<std::string> texts;
    for (const PromptMessage& m : prompt.Messages()) texts.push_back(m.text);
    return texts;
  }
};

// What the device received, with the window's events going on meanwhile
// (keys reach the terminal session as queued requests).
std::string Received(testing::PseudoTerminal& device, size_t count) {
  std::string got;
  (void)QTest::qWaitFor(
      [&] {
        got += device.ReceiveAvailable();
        return got.size() >= count;
      },
      5000);
  return got;
}

// Runs `answer` on the next modal dialog of type T; a dialog that a failed
// check left open is cancelled, so the test ends instead of hanging.
template <class T>
void AnswerNextModal(std::function<void(T&)> answer) {
  QTimer::singleShot(0, [answer] {
    QTRY_VERIFY(qobject_cast<T*>(QApplication::activeModalWidget()) != nullptr);
    QPointer<T> dialog = qobject_cast<T*>(QApplication::activeModalWidget());
    answer(*dialog);
    if (dialog && dialog->isVisible()) dialog->reject();
  });
}

}  // namespace

class CommandAidsTest : public QObject {
  Q_OBJECT

 private slots:
  void keysInThePanesAndTheToolBarsSendTheirCommands() {
    SerialWindow w;
    PutSetting(w.store, s::SkCtrlF, "PWR%0D", 1);
    PutSetting(w.store, s::SkShiftF, "IN%3A2%0D", 7);
    QVERIFY(w.Open());

    QTest::keyClick(w.pane(0), Qt::Key_F1, Qt::ControlModifier);
    QCOMPARE(QString::fromStdString(Received(w.device, 4)), QStringLiteral("PWR\r"));
    QTest::keyClick(w.pane(3), Qt::Key_F7, Qt::ShiftModifier);
    QCOMPARE(QString::fromStdString(Received(w.device, 5)), QStringLiteral("IN:2\r"));

    // Tool-bar buttons: enabled while their key holds a command.
    w.frame->UpdateCommandUi();
    QAction* ctrlF1 = w.frame->action(kCtrlShortcutFirst);
    QVERIFY(ctrlF1->isEnabled());
    ctrlF1->trigger();
    QCOMPARE(QString::fromStdString(Received(w.device, 4)), QStringLiteral("PWR\r"));
    PutSetting(w.store, s::SkCtrlF, "", 2);
    w.frame->UpdateCommandUi();
    QVERIFY(!w.frame->action(kCtrlShortcutFirst + 1)->isEnabled());
    QVERIFY(w.Shown().empty());
    // What went out is shown as commands.
    QTRY_VERIFY([&] {
      w.frame->paneOutput().Flush();
      for (int pane = 0; pane < 4; ++pane)
        if (w.pane(pane)->toPlainText().contains(QStringLiteral("PWR"))) return true;
      return false;
    }());
  }

  void hexStringsWindowSendsAndKeepsItsList() {
    SerialWindow w;
    PutSetting(w.store, s::HexString, "older", 1);
    QVERIFY(w.Open());
    w.frame->Dispatch(cmd::kSendHexStrings);
    QTRY_COMPARE(w.frame->findChildren<CDialogSendHexStrings*>().size(), qsizetype(1));
    w.frame->Dispatch(cmd::kSendHexStrings);
    w.frame->DrainRequests();
    QCOMPARE(w.frame->findChildren<CDialogSendHexStrings*>().size(), qsizetype(1));  // one at most
    auto* hex = w.frame->findChildren<CDialogSendHexStrings*>().front();
    QVERIFY(hex->isVisible());
    QCOMPARE(hex->combo()->currentText(), QStringLiteral("older"));

    hex->combo()->lineEdit()->selectAll();
    QTest::keyClicks(hex->combo()->lineEdit(), QStringLiteral("%02PWR%03"));
    QTest::mouseClick(hex->sendButton(), Qt::LeftButton);
    QCOMPARE(QString::fromStdString(Received(w.device, 5)), QStringLiteral("\x02PWR\x03"));
    QCOMPARE(hex->combo()->count(), 2);
    QCOMPARE(hex->combo()->itemText(0), QStringLiteral("%02PWR%03"));

    // A colon typed and sent with Enter is stored as %3A and told once.
    hex->combo()->lineEdit()->selectAll();
    QTest::keyClicks(hex->combo()->lineEdit(), QStringLiteral("a:b"));
    QTest::keyClick(hex->combo()->lineEdit(), Qt::Key_Return);
    QCOMPARE(QString::fromStdString(Received(w.device, 3)), QStringLiteral("a:b"));
    QCOMPARE(hex->combo()->itemText(0), QStringLiteral("a%3Ab"));
    QCOMPARE(w.Shown(), std::vector<std::string>{std::string(messages::kHexRestricted.text)});

    // 256 characters are refused; the field gets back its first text.
    hex->combo()->lineEdit()->setFocus();
    hex->combo()->setEditText(QString(255, QLatin1Char('x')));
    hex->combo()->lineEdit()->end(false);
    QTest::keyClick(hex->combo()->lineEdit(), Qt::Key_Y);
    QCOMPARE(w.Shown().back(), messages::kCommandTooLong.text);
    QCOMPARE(hex->combo()->currentText(), QStringLiteral("older"));

    hex->close();
    QTRY_VERIFY(w.frame->findChildren<CDialogSendHexStrings*>().isEmpty());
    QCOMPARE(QString::fromStdString(GetSetting(w.store, s::HexString, 1)), QStringLiteral("a%3Ab"));
    QCOMPARE(QString::fromStdString(GetSetting(w.store, s::HexString, 3)), QStringLiteral("older"));
  }

  // The field is cleaned when the keyboard focus really moves on (no Send):
  // a focus change that the window itself delivers, not an event sent by hand.
  void hexStringsFieldIsCleanedWhenTheFocusMovesAway() {
    SerialWindow w;
    QVERIFY(w.Open());
    w.frame->Dispatch(cmd::kSendHexStrings);
    QTRY_COMPARE(w.frame->findChildren<CDialogSendHexStrings*>().size(), qsizetype(1));
    auto* hex = w.frame->findChildren<CDialogSendHexStrings*>().front();
    hex->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(hex));
    hex->combo()->setFocus();
    QTRY_VERIFY(hex->combo()->hasFocus());
    QTest::keyClicks(hex->combo(), QStringLiteral("a:b;c"));
    QCOMPARE(hex->combo()->currentText(), QStringLiteral("a:b;c"));
    hex->sendButton()->setFocus();
    QTRY_VERIFY(hex->sendButton()->hasFocus());
    QCOMPARE(hex->combo()->currentText(), QStringLiteral("a%3Ab%3Bc"));
    // The note waits for the next Send.
    QVERIFY(w.Shown().empty());
    QTest::mouseClick(hex->sendButton(), Qt::LeftButton);
    QCOMPARE(w.Shown(), std::vector<std::string>{std::string(messages::kHexRestricted.text)});
    QCOMPARE(QString::fromStdString(Received(w.device, 5)), QStringLiteral("a:b;c"));
  }

  // Clear All and Exit ask before traffic that was neither logged nor saved
  // goes; No keeps it (and the window open).
  void clearAllAndExitAskBeforeUnsavedTrafficGoes() {
    SerialWindow w;
    QVERIFY(w.Open());
    w.frame->Dispatch(cmd::kClearAll);
    QVERIFY2(w.Shown().empty(), "nothing to lose, nothing asked");
    w.device.Send("PWR=ON\r\n");
    QTRY_VERIFY([&] {
      w.frame->paneOutput().Flush();
      return w.pane(0)->toPlainText().contains(QStringLiteral("PWR=ON")) ||
             w.pane(1)->toPlainText().contains(QStringLiteral("PWR=ON"));
    }());
    w.prompt.QueueAnswer(PromptAnswer::No);
    w.frame->Dispatch(cmd::kClearAll);
    QCOMPARE(w.Shown().size(), size_t(1));
    QVERIFY(w.Shown()[0].find("neither logged nor saved") != std::string::npos);
    QVERIFY(w.prompt.Messages()[0].checkBoxText == "Don't ask again");
    w.frame->paneOutput().Flush();
    QVERIFY(w.pane(0)->toPlainText().contains(QStringLiteral("PWR=ON")) ||
            w.pane(1)->toPlainText().contains(QStringLiteral("PWR=ON")));
    w.prompt.QueueAnswer(PromptAnswer::No);
    QVERIFY(!w.frame->close());
    QVERIFY(w.frame->isVisible());
    QCOMPARE(w.Shown().size(), size_t(2));
    QVERIFY(w.Shown()[1].find("Exit") != std::string::npos);
    // Once saved, nothing is asked.
    w.frame->MarkTrafficKept();
    w.frame->Dispatch(cmd::kClearAll);
    QCOMPARE(w.Shown().size(), size_t(2));
  }

  void shortcutKeysDialogRulesAndOk() {
    SerialWindow w;
    QVERIFY(w.Open());
    bool checked = false;
    AnswerNextModal<CDialogShortcutKeys>([&](CDialogShortcutKeys& d) {
      d.activateWindow();
      QVERIFY(QTest::qWaitForWindowActive(&d));
      QLineEdit* label = d.labelEdit({ShortcutBar::Ctrl, 1});
      QCOMPARE(label->text(), QStringLiteral("Ctrl+F1"));
      label->clear();
      QTest::keyClicks(label, QStringLiteral("PWR-ON"));  // "-" is refused
      QCOMPARE(label->text(), QStringLiteral("PWRON"));
      // Told inline, beside the fields: no message box in the middle of a word.
      QVERIFY(w.Shown().empty());
      QVERIFY(d.labelNote()->isVisible());
      QVERIFY2(d.labelNote()->text().startsWith(QStringLiteral("\"-\" left out")), qPrintable(d.labelNote()->text()));
      if (const QString shots = qEnvironmentVariable("LINTROVA_SCREENSHOT_DIR"); !shots.isEmpty())
        d.grab().save(shots + QStringLiteral("/shortcut-keys-label-note.png"));
      QTest::keyClicks(label, QStringLiteral("12345678"));  // the field holds ten
      QCOMPARE(label->text(), QStringLiteral("PWRON12345"));

      QLineEdit* command = d.commandEdit({ShortcutBar::Ctrl, 1});
      command->setFocus();
      QTest::keyClicks(command, QStringLiteral("PWR:1%0D"));
      // A real focus change: the next field takes the focus.
      QTRY_VERIFY(command->hasFocus());
      d.labelEdit({ShortcutBar::Ctrl, 2})->setFocus();
      QTRY_COMPARE(command->text(), QStringLiteral("PWR%3A1%0D"));

      QLineEdit* longCommand = d.commandEdit({ShortcutBar::Ctrl, 3});
      longCommand->setText(QString(255, QLatin1Char('c')));
      longCommand->setFocus();
      longCommand->end(false);
      QTest::keyClicks(longCommand, QStringLiteral("d"));
      QCOMPARE(longCommand->text(), QString(255, QLatin1Char('c')));
      QCOMPARE(w.Shown().back(), messages::kCommandTooLong.text);

      d.tabs()->setCurrentIndex(1);
      d.commandEdit({ShortcutBar::Shift, 7})->setText(QStringLiteral("x"));
      d.labelEdit({ShortcutBar::Shift, 7})->setText(QStringLiteral("Input 7"));
      checked = true;
      d.accept();
    });
    w.frame->Dispatch(cmd::kShortcutKeys);
    QVERIFY(checked);
    QCOMPARE(QString::fromStdString(GetSetting(w.store, s::SkCtrlFLbl, 1)), QStringLiteral("PWRON12345"));
    QCOMPARE(QString::fromStdString(GetSetting(w.store, s::SkCtrlF, 1)), QStringLiteral("PWR%3A1%0D"));
    QCOMPARE(QString::fromStdString(GetSetting(w.store, s::SkShiftF, 7)), QStringLiteral("x"));
    QCOMPARE(w.Shown().back(), messages::kShortcutRestricted.text);
    // The tool bars show the new labels.
    QCOMPARE(w.frame->action(kCtrlShortcutFirst)->text(), QStringLiteral("PWRON12345"));
    QCOMPARE(w.frame->action(kShiftShortcutFirst + 6)->text(), QStringLiteral("Input 7"));
    QVERIFY(w.frame->action(kShiftShortcutFirst + 6)->isEnabled());
    QWidget* button = w.frame->commands().controlBar()->widgetForAction(w.frame->action(kCtrlShortcutFirst));
    QVERIFY(button->sizeHint().width() >= 62 && button->sizeHint().height() >= 22);

    w.frame->action(kCtrlShortcutFirst)->trigger();
    QCOMPARE(QString::fromStdString(Received(w.device, 6)), QStringLiteral("PWR:1\r"));
  }

  void shortcutKeysDialogClearAllCancelImportAndExport() {
    testing::TempDir dir;
    ProfileStore store(dir / "p.conf");
    RecordingPrompt prompt;
    PutSetting(store, s::SkCtrlF, "stored", 4);
    ShortcutKeyFileActions files;
    files.importFile = [&](const std::string& path) { return ImportShortcutKeyFile(path); };
    files.exportFile = [&](const std::string& path, const ShortcutKeySet& keys) {
      return ExportShortcutKeyFile(WithKeyFileExtension(path), keys);
    };
    {
      CDialogShortcutKeys d(store, prompt, files);
      // Unedited pages export what is stored.
      d.ExportTo((dir / "keys").string());
      QVERIFY(std::filesystem::exists(dir / "keys.lk"));
      QCOMPARE(QString::fromStdString(GetSetting(store, s::SaveFilePath)),
               QString::fromStdString(dir.path().string() + "/"));
      d.ExportTo("keys");
      QCOMPARE(prompt.Messages().back().text, messages::kInvalidPathName.text);

      d.commandEdit({ShortcutBar::Ctrl, 4})->setText(QStringLiteral("changed"));
      std::string text;
      for (int i = 1; i <= 20; ++i) text += "Key " + std::to_string(i) + ":cmd" + std::to_string(i) + "\n";
      testing::WriteFile(dir / "old.txt", text);
      d.ImportFrom((dir / "old.txt").string());
      QCOMPARE(d.labelEdit({ShortcutBar::Shift, 10})->text(), QStringLiteral("Key 20"));
      QCOMPARE(d.commandEdit({ShortcutBar::Ctrl, 4})->text(), QStringLiteral("cmd4"));
      QCOMPARE(testing::ReadFile(dir / "old.txt"), text);  // the user's file is never rewritten

      // A failed import changes no field.
      testing::WriteFile(dir / "bad.lk", "nothing of the kind");
      d.ImportFrom((dir / "bad.lk").string());
      QCOMPARE(prompt.Messages().back().text, messages::kNotAKeyFile.text);
      QCOMPARE(d.commandEdit({ShortcutBar::Ctrl, 4})->text(), QStringLiteral("cmd4"));

      d.ClearAll();
      QCOMPARE(d.labelEdit({ShortcutBar::Shift, 10})->text(), QStringLiteral("Shift+F10"));
      QCOMPARE(d.commandEdit({ShortcutBar::Ctrl, 4})->text(), QString());
      d.reject();  // Cancel stores nothing
    }
    QCOMPARE(QString::fromStdString(GetSetting(store, s::SkCtrlF, 4)), QStringLiteral("stored"));
    const auto exported = ImportShortcutKeyFile((dir / "keys.lk").string());
    QVERIFY(exported);
    QCOMPARE(QString::fromStdString(exported->ctrl[3].command), QStringLiteral("stored"));
  }
};

QTEST_MAIN(CommandAidsTest)
#include "command_aids_test.moc"
