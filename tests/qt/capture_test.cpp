// Logging and saving from the window: the two dialogs as widgets (enabling,
// the HTML extension rule in the path field, OK), the Log toggle with its
// status text and check mark, a log write error that stops logging and
// tells the user once, a save that fails with the system's reason, and
// "Open last ..." enabled only when there is something to open.
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "app/qt/main_frame.h"
#include "app/qt/status_panes.h"
#include "app/window_commands.h"
#include "capture/qt/capture_commands.h"
#include "capture/qt/capture_file_dialog.h"
#include "tests/qt/window_fixture.h"
#include "tests/support/full_device.h"
#include "tests/support/temp_dir.h"
#include "traffic/lintrova_doc.h"
#include "ui/qt/combo_box_cus.h"

namespace lintrova {

// Each test slot gets a fresh window fixture, temporary folder, document and CaptureCommands from
// init, and cleanup discards them, so no logging state, last-file path or status text carries from
// one test to the next.
class CaptureTest : public QObject {
  Q_OBJECT

  std::unique_ptr<testing::WindowFixture> fixture_;
  // The temporary folder holds every file the tests write, and its path is also handed to
  // CaptureCommands as its folder.
  std::unique_ptr<testing::TempDir> dir_;
  std::unique_ptr<CLintrovaDoc> doc_;
  std::unique_ptr<CaptureCommands> capture_;

  CMainFrame& frame() { return fixture_->frame(); }
  // Joins a bare file name onto the temporary folder, e.g. "site.log" becomes that folder's path
  // followed by "/site.log".
  std::string Path(const std::string& name) { return (*dir_ / name).string(); }
  QString StatusText() {
    // Status updates may still be queued as events, so they are processed before the message pane
    // is read.
    QCoreApplication::processEvents();
    return frame().statusPanes().Text(StatusPanes::kMessage);
  }
  // The dialog open without exec, as the command opens it.
  CDialogCaptureFile* OpenLogDialog() { return static_cast<CDialogCaptureFile*>(capture_->LogToFile(false)); }
  // Both helpers pass false so the command builds and shows its dialog without running it modally;
  // the cast relies on the command returning a CDialogCaptureFile.
  CDialogCaptureFile* OpenSaveDialog() { return static_cast<CDialogCaptureFile*>(capture_->Save(false)); }

 private slots:
  void init() {
    fixture_ = std::make_unique<testing::WindowFixture>();
    dir_ = std::make_unique<testing::TempDir>();
    CLintrovaApp& app = fixture_->app();
    doc_ = std::make_unique<CLintrovaDoc>(app.settings, DocumentFlags{}, frame().panes());
    // The last argument makes CaptureCommands refresh the window's command states whenever it
    // calls it.
    capture_ = std::make_unique<CaptureCommands>(CaptureContext{app.profile(), app.prompt(), *doc_, frame(),
                                                                app.settings, dir_->path(), false, &frame(),
                                                                [this] { frame().UpdateCommandUi(); }});
    // UpdateCommandUi fills WindowState through this callback, so the Log check mark and the three
    // "Open last ..." actions follow what capture_ reports at that moment.
    frame().SetStateSource([this](WindowState& s) {
      s.logging = capture_->Logging();
      s.lastLogPath = capture_->HasLastLog();
      s.lastHtmlPath = capture_->HasLastHtml();
      s.lastTextPath = capture_->HasLastText();
    });
    frame().SetFeatureHandler(cmd::kLog, [this] { capture_->ToggleLog(); });
    // These handlers do nothing, because the tests only check whether the three actions are
    // enabled and never trigger them.
    for (int id : {cmd::kOpenLastLog, cmd::kOpenLastHtml, cmd::kOpenLastText}) frame().SetFeatureHandler(id, [] {});
  }
  void cleanup() {
    // The state source is cleared before capture_ is reset, so a command-state refresh during
    // teardown cannot reach the destroyed capture_. capture_ goes before doc_ and fixture_ because
    // it was built on references to both.
    frame().SetStateSource({});
    capture_.reset();
    doc_.reset();
    fixture_.reset();
  }

  void logDialogEnablesWithADataBoxAndStartsTheLog() {
    CDialogCaptureFile* dialog = OpenLogDialog();
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Log to File"));
    // With no data box ticked, OK and the path field stay disabled; ticking the response box
    // enables OK, Append and Browse.
    QVERIFY(!dialog->okButton->isEnabled());
    QVERIFY(!dialog->pathField->isEnabled());
    // The log dialog has the data-only box but not the both-forms box; the save dialog has the
    // HTML box and not the data-only box.
    QVERIFY(dialog->dataOnlyBox != nullptr && dialog->bothFormsBox == nullptr);
    dialog->responseBox->click();
    QVERIFY(dialog->okButton->isEnabled() && dialog->appendBox->isEnabled() && dialog->browseButton->isEnabled());
    // With the command box also ticked, both kinds are logged, which the status text then reports
    // as "both COMMAND and RESPONSE".
    dialog->commandBox->click();
    dialog->pathField->setEditText(QString::fromStdString(Path("site.log")));
    dialog->okButton->click();
    QVERIFY(capture_->Logging());
    QCOMPARE(StatusText(), QStringLiteral("Logging both COMMAND and RESPONSE to site.log"));
    frame().UpdateCommandUi();
    QVERIFY(frame().action(cmd::kLog)->isChecked());
    QVERIFY2(!frame().action(cmd::kOpenLastLog)->isEnabled(), "not while logging");

    // A response is shown while the log is running so that the file has a line to look for after
    // the log stops.
    doc_->ShowResponse("PWR ON\r", 7);
    frame().Dispatch(cmd::kLog);  // the toggle stops the log
    QVERIFY(!capture_->Logging());
    QVERIFY(!frame().action(cmd::kLog)->isChecked());
    QVERIFY(frame().action(cmd::kOpenLastLog)->isEnabled());
    // Once logging stops, the message pane goes back to the idle text.
    QCOMPARE(StatusText(), QStringLiteral("For Help, press F1"));
    // The log's writer thread finishes the file after the toggle.
    QTRY_VERIFY2(testing::ReadFile(Path("site.log")).find("RES >> PWR ON") != std::string::npos,
                 testing::ReadFile(Path("site.log")).c_str());
  }

  void aLogWriteErrorStopsLoggingAndTellsTheUserOnce() {
    const std::string full = testing::MakeFullDevice(dir_->path());
    // MakeFullDevice returns an empty path when it cannot create the node.
    if (full.empty()) QSKIP("making a device node needs root");
    QVERIFY(capture_->StartLog(full, 1, true, false, false));
    // Fifty writes give the writer enough data to hit the full device, and QTRY waits because the
    // log stops from the writer's side, not during these calls.
    for (int n = 0; n < 50; ++n) doc_->ShowResponse("chunk", 5);
    QTRY_VERIFY(!capture_->Logging());
    QCoreApplication::processEvents();
    const auto messages = fixture_->prompt().Messages();
    // Exactly one message, even though many writes fail after the first error.
    QCOMPARE(messages.size(), size_t{1});
    QVERIFY2(messages[0].text.find("No space left on device") != std::string::npos, messages[0].text.c_str());
    QVERIFY(StatusText().startsWith(QStringLiteral("Logging stopped: cannot write the log file ") +
                                    QString::fromStdString(full)));
    frame().UpdateCommandUi();
    QVERIFY(!frame().action(cmd::kLog)->isChecked());
  }

  void saveDialogFollowsTheHtmlBoxAndWritesThePage() {
    doc_->EchoCommand("q", 1);
    doc_->ShowResponse("<script>", 8);
    CDialogCaptureFile* dialog = OpenSaveDialog();
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Save To File"));
    QVERIFY(dialog->htmlBox != nullptr && dialog->dataOnlyBox == nullptr);
    dialog->commandBox->click();
    dialog->responseBox->click();
    dialog->pathField->setEditText(QString::fromStdString(Path("job.txt")));
    // The HTML box rewrites the extension of the path field: ticking it turns job.txt into
    // job.html, and unticking it turns it back. The third click leaves HTML on for the save.
    dialog->htmlBox->click();
    QCOMPARE(dialog->pathField->currentText(), QString::fromStdString(Path("job.html")));
    dialog->htmlBox->click();
    QCOMPARE(dialog->pathField->currentText(), QString::fromStdString(Path("job.txt")));
    dialog->htmlBox->click();
    dialog->okButton->click();
    // The save completes after the OK click returns, so the test waits until the last HTML path is
    // recorded.
    QTRY_VERIFY(capture_->HasLastHtml());
    const std::string page = testing::ReadFile(Path("job.html"));
    // The response "<script>" must appear escaped in the page and never as raw markup.
    QVERIFY2(page.find("&lt;script&gt;") != std::string::npos, page.c_str());
    QVERIFY(page.find("<script>") == std::string::npos);
    frame().UpdateCommandUi();
    QVERIFY(frame().action(cmd::kOpenLastHtml)->isEnabled());
    QVERIFY(!frame().action(cmd::kOpenLastText)->isEnabled());
    // "Open last saved HTML file" survives a restart (a new window on the
    // same profile), while the page is there.
    CLintrovaApp& app = fixture_->app();
    // A new document and CaptureCommands on the same profile act as a restart, so the last HTML
    // path must come from the stored settings.
    CLintrovaDoc nextDoc(app.settings, DocumentFlags{}, frame().panes());
    {
      CaptureCommands restarted(CaptureContext{app.profile(), app.prompt(), nextDoc, frame(), app.settings,
                                               dir_->path(), false, &frame(), [] {}});
      QVERIFY(restarted.HasLastHtml());
      QVERIFY(!restarted.HasLastText());
    }
    // With the page removed, a new CaptureCommands no longer reports a last HTML file, so the
    // file's existence also counts.
    std::filesystem::remove(Path("job.html"));
    CaptureCommands withoutPage(CaptureContext{app.profile(), app.prompt(), nextDoc, frame(), app.settings,
                                               dir_->path(), false, &frame(), [] {}});
    QVERIFY(!withoutPage.HasLastHtml());
  }

  void aFailedSaveIsReportedWithTheSystemsReason() {
    doc_->ShowResponse("x", 1);
    SaveRequest request;
    request.html = false;
    // The subfolder "gone" does not exist, so the save fails with "No such file or directory".
    const std::string path = Path("gone/job.txt");
    QVERIFY(!capture_->RunSave(request, path, false));
    const auto messages = fixture_->prompt().Messages();
    QCOMPARE(messages.size(), size_t{1});
    QCOMPARE(messages[0].text, "Cannot save " + path +
                                   ".\n\nThe file was left as it was.\n\nThe system says: No such file or directory.");
    // A failed save records no last text file.
    QVERIFY(!capture_->HasLastText());
  }
};

}  // namespace lintrova

QTEST_MAIN(lintrova::CaptureTest)
#include "capture_test.moc"
