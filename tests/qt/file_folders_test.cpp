// Every file dialog of the window opens in the folder last used for its kind
// of file and remembers the folder of the file chosen there; using one kind
// never moves another. Driven through each dialog's own Browse button, with
// the real file dialog answered as a user does.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include "capture/capture_dialog_model.h"
#include "platform/error_sink.h"
#include "capture/qt/capture_file_dialog.h"
#include "commands/qt/dialog_shortcut_keys.h"
#include "persistence/import_export.h"
#include "persistence/qt/import_export_dialog.h"
#include "platform/recent_folders.h"
#include "scripting/create_script.h"
#include "scripting/qt/dialog_create_script.h"
#include "scripting/qt/dialog_fleet_run.h"
#include "scripting/qt/dialog_loop_generator.h"
#include "scripting/qt/report_file_dialog.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace lintrova {
namespace {

// Answers the next file dialogs: notes the folder each opened in and
// chooses `path` there.
class FileDialogAnswerer : public QObject {
 public:
  QString path;
  QStringList openedIn;
  FileDialogAnswerer() {
    timer_.setInterval(20);
    // Each answer is queued, not given inside the timer's call: accepting a
    // save dialog may open its "replace it?" box in a loop of its own, and
    // a timer never fires again while its own call is still running.
    connect(&timer_, &QTimer::timeout, this, [this] {
      QMetaObject::invokeMethod(
          this, [this] { Answer(); }, Qt::QueuedConnection);
    });
    timer_.start();
  }

 private:
  void Answer() {
    QWidget* modal = QApplication::activeModalWidget();
    // The file dialog's own "replace it?" for a file that exists: yes.
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
      if (QAbstractButton* yes = box->button(QMessageBox::Yes)) yes->click();  // a box's answer is the button clicked
      return;
    }
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    if (dialog == nullptr) return;
    if (dialog != handled_) {
      handled_ = dialog;
      openedIn << dialog->directory().absolutePath();
    }
    dialog->selectFile(path);
    if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) name->setText(path);
    static_cast<QDialog*>(dialog)->accept();
  }

  QTimer timer_;
  QPointer<QWidget> handled_;
};

QPushButton* ButtonNamed(QWidget& w, const QString& text, int nth = 0) {
  int seen = 0;
  for (QPushButton* b : w.findChildren<QPushButton*>())
    if (b->text() == text && seen++ == nth) return b;
  return nullptr;
}

}  // namespace

class FileFoldersTest : public QObject {
  Q_OBJECT

 private slots:
  void eachKindOfFileOpensWhereItWasLastUsed() {
    testing::TempDir dir;
    ProfileStore profile(dir / "p.conf");
    RecordingPrompt prompt;
    const std::string data = dir.path().string() + "/";
    // Opens the dialog of one kind and presses its Browse button.
    struct Row {
      FileKind kind;
      const char* extension;
      std::function<void()> browse;
    };
    const auto capture = [&](CaptureKind kind, bool html) {
      PromptErrorSink errors(prompt);
      CaptureDialogModel model(kind, profile, errors, {}, dir.path(), false, TodayForFileName());
      CDialogCaptureFile dialog(model);
      dialog.commandBox->click();
      if (html) dialog.htmlBox->click();
      dialog.browseButton->click();
    };
    const auto importExport = [&](bool hex) {
      CDialogImportExport dialog(DefaultImportExportChoice(dir.path(), "127.0.0.1"), prompt);
      dialog.UseFolders(profile);
      if (hex) {
        dialog.exportHexBrowse->click();
      } else {
        dialog.importRadio->click();
        dialog.importSettingsBrowse->click();
      }
    };
    const auto createScript = [&](int button) {
      CreateScriptForm form = NewCreateScriptForm(data, 0, 0, 0);
      CreateScriptContext context{data, data, {"POWR1\r"}, false, &profile};
      CDialogCreateScript dialog(form, context, prompt, false, nullptr);
      QPushButton* browse = ButtonNamed(dialog, "Browse...", button);
      browse->setEnabled(true);
      browse->click();
    };
    const Row rows[] = {
        {FileKind::Logs, ".log", [&] { capture(CaptureKind::Log, false); }},
        {FileKind::TextSaves, ".txt", [&] { capture(CaptureKind::Save, false); }},
        {FileKind::HtmlSaves, ".html", [&] { capture(CaptureKind::Save, true); }},
        {FileKind::HexFiles, ".bin", [&] { importExport(true); }},
        {FileKind::SettingsFiles, ".ltb", [&] { importExport(false); }},
        {FileKind::KeyFiles, ".lk",
         [&] {
           CDialogShortcutKeys dialog(profile, prompt, {});
           ButtonNamed(dialog, "Import...")->click();
         }},
        {FileKind::LoopFiles, ".txt",
         [&] {
           CDialogLoopGenerator dialog(profile, data, prompt, {});
           ButtonNamed(dialog, "Browse...")->click();
         }},
        {FileKind::Logs, ".log", [&] { createScript(0); }},
        {FileKind::Exports, ".txt", [&] { createScript(1); }},
        {FileKind::Reports, ".xml",
         [&] {
           CDialogFleetRun dialog({}, FleetScript{}, prompt, data, &profile);
           dialog.SaveButton()->setEnabled(true);  // as after a run
           dialog.SaveButton()->click();
         }},
    };
    FileDialogAnswerer answerer;
    // Each kind gets a folder of its own, as if used before.
    for (const Row& row : rows) {
      const auto used = dir / "used" / FolderKey(row.kind);
      std::filesystem::create_directories(used);
      RememberFolder(profile, row.kind, used / "old");
    }
    for (const Row& row : rows) {
      const QString what = QString::fromLatin1(FolderKey(row.kind));
      const auto next = dir / "next" / FolderKey(row.kind);
      std::filesystem::create_directories(next);
      const std::string chosen = (next / (std::string("file") + row.extension)).string();
      testing::WriteFile(chosen, "x");  // open dialogs take existing files only
      answerer.path = QString::fromStdString(chosen);
      const int before = answerer.openedIn.size();
      qInfo("%s", qPrintable(what));
      row.browse();
      QVERIFY2(answerer.openedIn.size() == before + 1, qPrintable(what + ": no file dialog"));
      QCOMPARE(answerer.openedIn.back(), QString::fromStdString((dir / "used" / FolderKey(row.kind)).string()));
      QCOMPARE(FolderFor(profile, row.kind, "/"), next);
      // Back to its prepared folder; no other kind has moved.
      RememberFolder(profile, row.kind, dir / "used" / FolderKey(row.kind) / "old");
      for (const Row& other : rows) QCOMPARE(FolderFor(profile, other.kind, "/"), dir / "used" / FolderKey(other.kind));
    }
  }

  // A bare name is saved in the form of the filter the user picked: under
  // "JSON" the dialog's own suffix follows, so the file is .json (it once
  // became .xml, the suffix the dialog started with).
  void aBareReportNameTakesTheChosenFiltersForm() {
    testing::TempDir dir;
    struct Case {
      int downPresses;  // in the file type box: 0 stays on JUnit XML, 1 picks JSON
      const char* expected;
    };
    for (const Case c : {Case{1, "bare.json"}, Case{0, "bare.xml"}}) {
      QTimer::singleShot(50, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        QVERIFY(types);
        types->setFocus();
        for (int i = 0; i < c.downPresses; ++i) QTest::keyClick(types, Qt::Key_Down);
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QVERIFY(name);
        name->setFocus();
        QTest::keyClicks(name, QStringLiteral("bare"));
        QTest::keyClick(name, Qt::Key_Return);
      });
      const auto chosen = AskReportPath(nullptr, nullptr, dir.path());
      QVERIFY(chosen);
      QCOMPARE(QString::fromStdString(*chosen), QString::fromStdString((dir / c.expected).string()));
    }
  }
};

}  // namespace lintrova

QTEST_MAIN(lintrova::FileFoldersTest)
#include "file_folders_test.moc"
