// No two Alt letters of one dialog collide, in every dialog of the window
// program, page by page for the tabbed ones; the modeless windows also keep
// clear of the main window's Alt accelerators, which reach them too. (The
// main window, its menus and View Options are checked in window_test.)
#include <QApplication>
#include <QCheckBox>
#include <QTest>

#include "app/qt/main_frame.h"
#include "capture/capture_dialog_model.h"
#include "platform/error_sink.h"
#include "capture/qt/capture_file_dialog.h"
#include "commands/command_entry.h"
#include "commands/qt/dialog_send_hex_strings.h"
#include "commands/qt/dialog_shortcut_keys.h"
#include "connections/qt/dialog_connection_setup.h"
#include "connections/qt/dialog_connection_timeout.h"
#include "connections/qt/dialog_enter_password.h"
#include "connections/qt/dialog_set_com_port.h"
#include "persistence/import_export.h"
#include "persistence/qt/import_export_dialog.h"
#include "scripting/create_script.h"
#include "scripting/qt/dialog_create_script.h"
#include "scripting/qt/dialog_loop_generator.h"
#include "tests/qt/mnemonics.h"
#include "tests/qt/window_fixture.h"
#include "tests/support/recording_traffic.h"
#include "tests/support/temp_dir.h"
#include "ui/qt/ascii_chart_dialog.h"
#include "ui/qt/help.h"

namespace lintrova {
namespace {

// Nothing is connected: the windows only show.
class NoLink final : public OutgoingLink {
 public:
  // Every write reports zero bytes written and fails, so sending from the hex window does nothing.
  bool WriteBytes(const char*, size_t, size_t* written) override {
    if (written) *written = 0;
    return false;
  }
  bool WriteTypedByte(char) override { return false; }
  bool TypedPathOpen() const override { return false; }
  const ConnectionState& state() const override { return state_; }
  CommType Kind() const override { return CommType::Rs232; }

 private:
  ConnectionState state_;
};

}  // namespace

// Builds each dialog in turn on a window fixture and gathers every Alt letter clash into one list,
// so a single failure names them all.
class DialogMnemonicsTest : public QObject {
  Q_OBJECT

 private slots:
  void noTwoMnemonicsOfAnyDialogCollide() {
    // The whole check runs twice, with the maker flag off and on; dialog names gain " (maker)" in
    // the second pass.
    for (const bool maker : {false, true}) {
      testing::WindowFixture f(maker);
      CMainFrame& frame = f.frame();
      CLintrovaApp& app = f.app();
      ProfileStore& profile = f.store();
      RecordingPrompt& prompt = f.prompt();
      testing::TempDir dir;
      const std::string data = dir.path().string() + "/";
      // The main window's Alt accelerators are gathered once per pass and used only for dialogs
      // checked as modeless.
      const QMap<QChar, QStringList> accelerators = testing::AltAccelerators(&frame);
      QStringList clashes;
      // Shows the dialog, checks it and closes it.
      const auto check = [&](QWidget* dialog, const QString& name, bool modeless = false) {
        dialog->show();
        clashes << testing::DialogClashes(dialog, name + (maker ? " (maker)" : ""),
                                          modeless ? accelerators : QMap<QChar, QStringList>{});
        dialog->hide();
      };

      // Passing false returns the dialog without running it modally, so it can be shown and
      // checked here.
      check(frame.OpenCharacterMapping(false), "Character Mapping");
      check(frame.OpenStringFilters(false), "String Filters");
      check(frame.OpenAbout(false), "About");
      for (const CaptureKind kind : {CaptureKind::Log, CaptureKind::Save}) {
        PromptErrorSink errors(prompt);
        // Both capture dialogs are built from a model for each kind, each with its own error sink.
        CaptureDialogModel model(kind, profile, errors, {}, dir.path(), maker, TodayForFileName());
        CDialogCaptureFile dialog(model, &frame);
        dialog.commandBox->click();  // the options are enabled with a data box
        check(&dialog, kind == CaptureKind::Log ? "Log to File" : "Save To File");
      }
      {
        CDialogImportExport dialog(DefaultImportExportChoice(dir.path(), "127.0.0.1"), prompt, &frame);
        check(&dialog, "Import/Export");
      }
      {
        // The port list callback returns two fixed ports, so the dialog has entries to show.
        CDialogConnectionSetup dialog(
            app.SetupContext(),
            [] {
              return std::vector<SerialPortEntry>{"COM1", "COM2"};
            },
            &frame);
        check(&dialog, "Communication Setup");
      }
      {
        CDialogConnectionTimeout dialog(
            profile, [](const std::string&) { return true; }, {}, &frame);
        check(&dialog, "Connection Timeout");
      }
      {
        CDialogEnterPassword dialog(prompt, &frame);
        check(&dialog, "Enter Password");
      }
      {
        CDialogSetComPort dialog(
            profile, {"COM1", "COM2"}, [](const std::string&) { return false; }, &frame);
        // Set Com Port and the later modeless windows are checked against the main window's
        // accelerators as well as their own.
        check(&dialog, "Set Com Port", true);
      }
      {
        CDialogShortcutKeys dialog(profile, prompt, {}, &frame);
        check(&dialog, "Shortcut Keys");
      }
      // The link, traffic sink, error sink and last commands are declared before the hex dialog
      // and outlive it, because CommandEntry and the dialog refer to them.
      NoLink link;
      testing::RecordingTrafficSink traffic;
      LastCommands last;
      PromptErrorSink errors(prompt);
      CommandEntry entry(link, traffic, errors, last);
      {
        CDialogSendHexStrings dialog(profile, entry, link.state(), prompt, &frame);
        check(&dialog, "Send Hex Strings", true);
      }
      {
        CreateScriptForm form = NewCreateScriptForm(data, 0, 0, 0);
        // The context carries the data folder twice and one stored command for the form to offer.
        CreateScriptContext context{data, data, {"POWR1\r"}, false};
        CDialogCreateScript dialog(form, context, prompt, maker, nullptr, &frame);
        check(&dialog, "Create New Script");
      }
      {
        CDialogLoopGenerator dialog(profile, data, prompt, {}, &frame);
        check(&dialog, "Loop Generator", true);
      }
      {
        CDialogAsciiChart dialog(&frame);
        check(&dialog, "ASCII Chart", true);
      }
      {
        CHelpWindow window(&frame);
        check(&window, "Help", true);
      }
      // Fails once per pass with every clash found in that pass, one per line.
      QVERIFY2(clashes.isEmpty(), qPrintable(clashes.join(QLatin1Char('\n'))));
    }
  }
};

}  // namespace lintrova

// Runs the test class with a QApplication, since its dialogs are real widgets.
QTEST_MAIN(lintrova::DialogMnemonicsTest)
#include "dialog_mnemonics_test.moc"
