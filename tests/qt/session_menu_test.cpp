// The window's session commands and the Import/Export dialog, on the
// offscreen platform with the real document and terminal session.
#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "app/lintrova_app.h"
#include "app/qt/main_frame.h"
#include "app/qt/session_menu.h"
#include "app/qt/terminal_session.h"
#include "app/window_commands.h"
#include "persistence/hex_file.h"
#include "persistence/qt/import_export_dialog.h"
#include "tests/support/temp_dir.h"
#include "tests/support/without_root_powers.h"

namespace lintrova {

// Each test builds its own app from a profile in a fresh temporary folder, with a RecordingPrompt
// so that message boxes are counted and read instead of shown.
class SessionMenuTest : public QObject {
  Q_OBJECT

 private slots:
  void savedSessionsAppearInTheFileMenuAndReopen() {
    testing::TempDir dir;
    ProfileStore store(dir / "p.conf");
    RecordingPrompt prompt;
    RequestQueue requests;
    CLintrovaApp app(store, prompt, requests);
    QVERIFY(app.InitInstance("/NOPOPUP"));
    CMainFrame frame(app);
    TerminalSession session(app, frame);
    SessionMenu& menu = session.sessions();
    QVERIFY(frame.action(cmd::kSaveSession)->isEnabled());
    QVERIFY(frame.action(cmd::kOpenSession)->isEnabled());

    app.connection.type = CommType::Usb;
    // Saved under the name "site", the title and the first recent entry then show "site.qts", so
    // the save adds the extension itself.
    QVERIFY(menu.Save((dir / "site").string()));
    QVERIFY(QTest::qWaitFor([&] { return frame.windowTitle() == QStringLiteral("Lintrova - site.qts"); }, 5000));
    QVERIFY(menu.RecentActions().size() >= 1);
    QCOMPARE(menu.RecentActions()[0]->text(), QStringLiteral("&1 site.qts"));

    // Change what the session holds, then open it again from the menu entry.
    app.connection.type = CommType::Rs232;
    // The time stamp is turned on here, and reopening turns it back off, so the reopen restores
    // the document's settings as well as the connection type.
    session.doc().ToggleTimeStamp();
    QVERIFY(session.doc().TimeStampOn());
    menu.RecentActions()[0]->trigger();
    QCOMPARE(app.connection.type, CommType::Usb);
    QVERIFY(!session.doc().TimeStampOn());
    QVERIFY(prompt.Messages().empty());

    // A damaged file: a message, nothing changed.
    testing::WriteFile(dir / "bad.qts", "<SessionSettings><Device ConnectionType='TCP/IP'");
    // The truncated XML is refused; the connection type stays Usb and exactly one message is
    // added.
    QVERIFY(!menu.Open((dir / "bad.qts").string(), true));
    QCOMPARE(app.connection.type, CommType::Usb);
    QCOMPARE(prompt.Messages().size(), size_t(1));

    // A folder that cannot be written: the box names the file and the reason.
    std::filesystem::create_directory(dir / "locked");
    // Read and execute only: the folder can be entered, but no file can be created in it.
    std::filesystem::permissions(dir / "locked",
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    {
      // Root rights are dropped for this save only, since root would ignore the permission bits
      // and the save would succeed.
      testing::WithoutRootPowers asAUser;
      QVERIFY(!menu.Save((dir / "locked" / "site").string()));
    }
    QCOMPARE(prompt.Messages().size(), size_t(2));
    // The message joins a fixed lead-in, the full target path with ".qts" added, and the system's
    // reason for the failure.
    QCOMPARE(prompt.Messages()[1].text, "The session could not be saved.\n\nCannot create a temporary file for " +
                                            (dir / "locked" / "site.qts").string() + ": Permission denied");
    QCOMPARE(prompt.Messages()[1].icon, PromptIcon::Error);
  }

  // Export writes a hex file and a matching .LTB file into the data folder; a later import with
  // settings checked brings the exported response back.
  void importExportDialogRunsItsSide() {
    testing::TempDir dir;
    ProfileStore store(dir / "p.conf");
    RecordingPrompt prompt;
    RequestQueue requests;
    CLintrovaApp app(store, prompt, requests);
    QVERIFY(app.InitInstance("/NOPOPUP /QUORIL"));
    app.folders.data = dir.path();
    CMainFrame frame(app);
    TerminalSession session(app, frame);
    // This one five-byte response is the content exported now and read back after ClearAll.
    session.doc().ShowResponse("hello", 5);

    CDialogImportExport* dialog = session.sessions().OpenImportExport(false);
    QVERIFY(dialog);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Import/Export Hex File"));
    QVERIFY(dialog->exportRadio->isChecked());
    QVERIFY(dialog->exportSettings->isChecked());
    QVERIFY(!dialog->importHexPath->isEnabled());
    QCOMPARE(dialog->exportHexPath->text(), QString::fromStdString((dir / "192.168.254.254_HEX.BIN").string()));
    // A ".txt" path browsed for a hex file is refused with one message, and the field keeps its
    // default path.
    dialog->TakeBrowsedPath(dialog->exportHexPath, BrowseKind::HexFile, "/tmp/x.txt");
    QCOMPARE(prompt.Messages().size(), size_t(1));
    QCOMPARE(dialog->exportHexPath->text(), QString::fromStdString((dir / "192.168.254.254_HEX.BIN").string()));
    dialog->accept();
    QVERIFY(std::filesystem::exists(dir / "192.168.254.254_HEX.BIN"));
    QVERIFY(std::filesystem::exists(dir / "192.168.254.254_HEX.LTB"));

    // Clearing first means the single record after the import can only have come from the file.
    session.doc().ClearAll();
    dialog = session.sessions().OpenImportExport(false);
    dialog->importRadio->click();
    QVERIFY(dialog->importHexPath->isEnabled());
    QVERIFY(!dialog->exportHexPath->isEnabled());
    dialog->importSettings->setChecked(true);
    dialog->accept();
    QCOMPARE(session.doc().ResponseRecords().size(), size_t(1));
    QCOMPARE(session.doc().ResponseRecords()[0]->data, std::string("hello"));
    // Still one message, so the import added none.
    QCOMPARE(prompt.Messages().size(), size_t(1));
  }
};

}  // namespace lintrova

QTEST_MAIN(lintrova::SessionMenuTest)
#include "session_menu_test.moc"
