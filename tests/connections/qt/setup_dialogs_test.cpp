// The connection set-up dialogs as a user drives them: typing into fields,
// pressing OK and Enter, reading what was stored and what was shown.
// Set LINTROVA_SCREENSHOT_DIR to also save a picture of each dialog.
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMap>
#include <QSet>
#include <QToolButton>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

#include "app/lintrova_app.h"
#include "connections/qt/dialog_connection_setup.h"
#include "connections/qt/dialog_connection_timeout.h"
#include "connections/qt/dialog_enter_password.h"
#include "connections/qt/dialog_serial_rs232.h"
#include "connections/qt/dialog_serial_tcpip.h"
#include "connections/qt/dialog_serial_usb.h"
#include "connections/qt/dialog_set_com_port.h"
#include "tests/support/temp_dir.h"
#include "ui/qt/combo_box_cus.h"

using namespace lintrova;

namespace {

// Does nothing unless LINTROVA_SCREENSHOT_DIR is set, so an ordinary run never shows a widget from
// here. When it is set, the widget is shown and grabbed into "<folder>/<name>.png". The result of
// save() is not checked, so an unwritable folder still leaves the test passing.
void SaveScreenshot(QWidget& widget, const QString& name) {
  const QString folder = qEnvironmentVariable("LINTROVA_SCREENSHOT_DIR");
  if (folder.isEmpty()) return;
  widget.show();
  // Gives the event loop time to lay out and paint the widget it has just shown before grab()
  // copies it.
  QTest::qWait(50);
  widget.grab().save(folder + "/" + name + ".png");
}

// An application object on a profile of the test's own.
struct AppFixture {
  // The profile text is written only when it is given, so the default fixture's ProfileStore opens
  // a path with no file behind it yet. The store must exist before the app, because the app takes
  // it by reference.
  explicit AppFixture(const std::string& profileText = {}) {
    if (!profileText.empty()) testing::WriteFile(dir / "p.conf", profileText);
    profile = std::make_unique<ProfileStore>(dir / "p.conf");
    app = std::make_unique<CLintrovaApp>(*profile, prompt, requests);
  }
  // Declared first, so it is built before the profile that uses its file and destroyed after it.
  testing::TempDir dir;
  std::unique_ptr<ProfileStore> profile;
  RecordingPrompt prompt;
  RequestQueue requests;
  // Declared last, so it is destroyed first, before the profile, prompt and queue it was given.
  std::unique_ptr<CLintrovaApp> app;
};

// Passed to the setup dialog as a function and also called for Load(). Both therefore see the same
// two entries, built from plain names through SerialPortEntry's conversion from a string literal.
std::vector<SerialPortEntry> TwoPorts() { return {"COM1", "COM2"}; }

// The Alt keys of a window as it is shown now: every visible field is the
// buddy of a label with an Alt key, every check box and button (but OK and
// Cancel) has one, and no key is used twice. Returns what was wrong.
QStringList AltKeyFaults(QWidget& window) {
  // faults gets one readable line per problem. used maps each Alt key to the first text that
  // claimed it, so that a later clash can name both texts.
  QStringList faults;
  QMap<QKeySequence, QString> used;
  auto take = [&](const QString& text) {
    // mnemonic() reads the '&'-marked letter, so "&Baud" gives Alt+B. A text with no marked letter
    // gives an empty sequence, which is reported as a fault.
    const QKeySequence key = QKeySequence::mnemonic(text);
    if (key.isEmpty()) faults << "no Alt key: " + text;
    else if (used.contains(key)) faults << text + " and " + used[key] + " share " + key.toString();
    else used.insert(key, text);
  };
  // Holds every field that a visible label points to. The third pass uses it to find fields that
  // no label reaches.
  QSet<QWidget*> buddies;
  for (QLabel* label : window.findChildren<QLabel*>()) {
    // Labels hidden on other tabs are skipped, so tabs may reuse each other's keys. A label with
    // no buddy is plain text and needs no key.
    if (!label->isVisibleTo(&window) || label->buddy() == nullptr) continue;
    buddies.insert(label->buddy());
    take(label->text());
  }
  for (QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
    // Tool buttons are exempt and are never required to have an Alt key.
    if (!button->isVisibleTo(&window) || qobject_cast<QToolButton*>(button) != nullptr) continue;
    auto* box = qobject_cast<QDialogButtonBox*>(button->parentWidget());
    // Standard buttons of a button box, such as OK and Cancel, are exempt. A custom button placed
    // in a box reports NoButton and is still checked.
    if (box != nullptr && box->standardButton(button) != QDialogButtonBox::NoButton) continue;
    take(button->text());
  }
  for (QWidget* field : window.findChildren<QWidget*>()) {
    // A line edit whose parent is a combo box is that combo's own editor. Only the combo counts as
    // the field, so an editable combo is not reported twice.
    const bool isField =
        qobject_cast<QComboBox*>(field) != nullptr ||
        (qobject_cast<QLineEdit*>(field) != nullptr && qobject_cast<QComboBox*>(field->parentWidget()) == nullptr);
    // isVisibleTo(&window) judges visibility against the window, so only fields on the current tab
    // are checked.
    if (isField && field->isVisibleTo(&window) && !buddies.contains(field))
      faults << "a field without a label's Alt key: " + field->objectName() + " " + field->metaObject()->className();
  }
  // An empty list means the window passed every check.
  return faults;
}

}  // namespace

// Each private slot runs as its own test case. Each one builds its own fixture, so no profile or
// prompt record passes from one case to the next.
class SetupDialogsTest : public QObject {
  Q_OBJECT

 private slots:
  // With CommType=3 the dialog opens on tab 1 with the TCP/IP page's Rarura box checked. It also
  // keeps the stored ConnectStartup=1 on the check box.
  void openingShowsThePageOfTheStoredType() {
    AppFixture f("[Settings]\nCommType=3\nConnectStartup=1\n");
    CDialogConnectionSetup dialog(f.app->SetupContext(), TwoPorts);
    QCOMPARE(dialog.tabs()->currentIndex(), 1);
    QVERIFY(dialog.connectOnStartup()->isChecked());
    QVERIFY(dialog.tcpipPage()->raruraCheck()->isChecked());
    // The USB tab stays enabled without a USB connection, so the page can say why it lists nothing
    // instead of being greyed out.
    QVERIFY(dialog.tabs()->isTabEnabled(2));
    SaveScreenshot(dialog, "setup-tcpip");
    dialog.tabs()->setCurrentIndex(0);
    SaveScreenshot(dialog, "setup-rs232");
    // Without a USB connection behind it the USB page says so and lists nothing.
    dialog.tabs()->setCurrentIndex(2);
    QCOMPARE(dialog.usbPage()->note()->text(), QString("No USB device manager is installed."));
    QCOMPARE(dialog.usbPage()->devices()->count(), 0);
  }

  // Every enabled tab is selected in turn, because AltKeyFaults skips widgets hidden on other
  // tabs. Checking one tab would miss faults on the rest.
  void everyFieldHasItsOwnAltKey() {
    AppFixture f;
    CDialogConnectionSetup dialog(f.app->SetupContext(), TwoPorts);
    dialog.show();
    dialog.activateWindow();
    // The window must be active before key events are sent, or Alt+B may not reach the dialog's
    // shortcuts.
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    for (int tab = 0; tab < dialog.tabs()->count(); ++tab) {
      if (!dialog.tabs()->isTabEnabled(tab)) continue;
      dialog.tabs()->setCurrentIndex(tab);
      const QStringList faults = AltKeyFaults(dialog);
      QVERIFY2(faults.isEmpty(), qPrintable(dialog.tabs()->tabText(tab) + ": " + faults.join("; ")));
    }
    // The key reaches its field.
    dialog.tabs()->setCurrentIndex(0);
    // Checks that the label is really bound to the baud combo, not only that its text is marked.
    // QTRY polls because the focus change is handled through the event loop.
    QTest::keyClick(&dialog, Qt::Key_B, Qt::AltModifier);
    QTRY_VERIFY(dialog.rs232Page()->baudCombo()->hasFocus());

    // The send callback is never reached here; only the shown layout of this window is checked.
    CDialogSetComPort setComPort(*f.profile, {"COM1"}, [](const std::string&) { return true; });
    setComPort.show();
    const QStringList faults = AltKeyFaults(setComPort);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join("; ")));
  }

  void theAddressHistoryStartsWithTheStoredDefault() {
    AppFixture f;
    CDialogConnectionSetup dialog(f.app->SetupContext(), TwoPorts);
    dialog.tabs()->setCurrentIndex(1);
    auto* combo = dialog.tcpipPage()->addressCombo();
    // A fresh fixture has no profile text, so the history holds only the one default entry.
    QCOMPARE(combo->count(), 1);  // a fresh profile lists the factory address
    QCOMPARE(combo->itemText(0), QString("192.168.254.254"));
    QCOMPARE(combo->currentText(), QString("192.168.254.254"));
  }

  void okStoresTheTcpipPageAndReloadsTheConnection() {
    AppFixture f;
    f.app->connection.label = "site.qts";
    CDialogConnectionSetup dialog(f.app->SetupContext(), TwoPorts);
    dialog.tabs()->setCurrentIndex(1);
    auto* page = dialog.tcpipPage();
    page->addressCombo()->setEditText("127.000.0.010");
    page->portEdit()->setText("2001");
    page->passwordEdit()->setText("Secret1");
    dialog.accept();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(f.app->connection.type, CommType::TcpIp);
    QCOMPARE(f.app->connection.address, std::string("127.0.0.10"));
    QCOMPARE(f.app->connection.telnetPort, 2001);
    QCOMPARE(f.app->connection.password, std::string("Secret1"));
    QCOMPARE(f.app->connection.label, std::string());
    // The password reaches the live connection but is never written into the profile file.
    QVERIFY(testing::ReadFile(f.dir / "p.conf").find("Secret1") == std::string::npos);
    // A page that passes its checks raises no message.
    QVERIFY(f.prompt.Messages().empty());
  }

  void aFailedCheckKeepsTheDialogOpenWithTheFocusOnTheField() {
    AppFixture f;
    CDialogConnectionSetup dialog(f.app->SetupContext(), TwoPorts);
    dialog.show();
    dialog.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    dialog.tabs()->setCurrentIndex(1);
    auto* page = dialog.tcpipPage();
    page->addressCombo()->setEditText("127.0.0.1");
    // 65536 is one above the largest TCP port. The check refuses it with exactly one message,
    // keeps the dialog open and moves focus to the port field.
    page->portEdit()->setText("65536");
    dialog.accept();
    QVERIFY(dialog.isVisible());
    QCOMPARE(f.prompt.Messages().size(), size_t(1));
    // Focus is polled for up to 2 s, since it may arrive only after the event loop runs.
    QVERIFY(QTest::qWaitFor([&] { return page->portEdit()->hasFocus(); }, 2000));

    // Enter inside the page checks quietly: no message, still open.
    QTest::keyClick(page->portEdit(), Qt::Key_Return);
    // Enter in the port field runs the check again, but the message count is still 1, so the check
    // stays quiet here.
    QVERIFY(dialog.isVisible());
    QCOMPARE(f.prompt.Messages().size(), size_t(1));

    page->passwordEdit()->setText("bad pw!");
    page->portEdit()->setText("23");
    dialog.accept();
    QVERIFY(dialog.isVisible());
    QCOMPARE(f.prompt.Messages().back().caption, std::string("Lintrova - Invalid Password"));
    QCOMPARE(page->passwordEdit()->text(), QString());
    QVERIFY(QTest::qWaitFor([&] { return page->passwordEdit()->hasFocus(); }, 2000));
  }

  // Loads a fresh profile with an empty second argument. Checking Rarura moves the port from 23 to
  // 2001 and enables a second port of 2002; unchecking puts 23 back.
  void raruraModeMovesPortsIntoItsRange() {
    AppFixture f;
    CDialogSerialTcpip page(f.prompt);
    page.Load(*f.profile, "");
    QCOMPARE(page.portEdit()->text(), QString("23"));
    QVERIFY(!page.raruraPortEdit()->isEnabled());
    QVERIFY(!page.launchButton()->isEnabled());
    page.raruraCheck()->click();
    QCOMPARE(page.portEdit()->text(), QString("2001"));
    QCOMPARE(page.raruraPortEdit()->text(), QString("2002"));
    QVERIFY(page.raruraPortEdit()->isEnabled());
    page.raruraCheck()->click();
    QCOMPARE(page.portEdit()->text(), QString("23"));
  }

  // The device manager is a function returning XML text. An empty answer counts as cancelled and
  // changes nothing. A full list fills address, port and password. A cut-off list gives one
  // message and keeps the fields.
  void deviceManagerFillsTheTcpipPage() {
    AppFixture f;
    CDialogSerialTcpip page(f.prompt);
    page.Load(*f.profile, "");
    // Before any manager is set, the disabled button already carries a tooltip.
    QVERIFY(!page.launchButton()->toolTip().isEmpty());
    std::string answer;
    page.SetDeviceManager([&] { return answer; }, "");
    QVERIFY(page.launchButton()->isEnabled());
    page.launchButton()->click();  // cancelled: nothing changes
    QCOMPARE(page.portEdit()->text(), QString("23"));
    answer =
        "<?xml version=\"1.0\"?>\n<devices>\n<device_reference ip_address=\"127.0.0.7\" "
        "telnet_port=\"2323\" password=\"pw\"/>\n</devices>\n";
    page.launchButton()->click();
    QCOMPARE(page.addressCombo()->currentText(), QString("127.0.0.7"));
    // The new address is put first in the combo's history, not only into its edit text.
    QCOMPARE(page.addressCombo()->itemText(0), QString("127.0.0.7"));  // the address joins the history
    QCOMPARE(page.portEdit()->text(), QString("2323"));
    QCOMPARE(page.passwordEdit()->text(), QString("pw"));
    QVERIFY(f.prompt.Messages().empty());
    answer = "<?xml version=\"1.0\"?>\n<devices>\n<device_reference ip_address=\"127.0.0.9";  // cut short
    page.launchButton()->click();
    QCOMPARE(f.prompt.Messages().size(), size_t(1));
    QVERIFY(f.prompt.Messages()[0].text.find("no readable device list") != std::string::npos);
    QCOMPARE(page.portEdit()->text(), QString("2323"));
    // An empty function with a reason disables the button and shows that reason as its tooltip.
    page.SetDeviceManager({}, "No discovery control");
    QVERIFY(!page.launchButton()->isEnabled());
    QCOMPARE(page.launchButton()->toolTip(), QString("No discovery control"));
  }

  void rs232RefusesEqualRaruraPorts() {
    AppFixture f;
    CDialogSerialRS232 page(f.prompt);
    page.Load(*f.profile, TwoPorts());
    page.raruraCheck()->setChecked(true);
    page.port2Combo()->setEditText("COM1");
    // In Rarura mode both ports named COM1 are refused with one message starting "In Rarura Mode",
    // and nothing is stored.
    QVERIFY(!page.Store(*f.profile, false));
    QCOMPARE(f.prompt.Messages().size(), size_t(1));
    QVERIFY(f.prompt.Messages()[0].text.find("In Rarura Mode") == 0);
    page.port2Combo()->setEditText("COM2");
    // "1152" makes Store refuse and leaves the combo showing "115200". The second Store, with no
    // other change, then succeeds.
    page.baudCombo()->setEditText("1152");
    QVERIFY(!page.Store(*f.profile, false));
    QCOMPARE(page.baudCombo()->currentText(), QString("115200"));
    QVERIFY(page.Store(*f.profile, false));
    // Both keys are written only by the Store that succeeded.
    QCOMPARE(f.profile->GetProfileInt("Settings", "CommType", -1), 2);
    QCOMPARE(f.profile->GetProfileInt("Settings", "Baudrate", -1), 15);
  }

  void portCombosShowTheAdapterAndStoreThePortName() {
    AppFixture f;
    CDialogSerialRS232 page(f.prompt);
    SerialPortEntry usb("/dev/ttyUSB0");
    usb.device = "/dev/ttyUSB0";
    usb.info = {"FT232R USB UART", "A10K3", "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A10K3-if00-port0"};
    SerialPortEntry denied("COM3");
    denied.device = "/dev/ttyS2";
    denied.shortNote = "permission denied";
    denied.note = "Permission denied: /dev/ttyS2 may be used only by members of the group 'dialout'.";
    // Items 0 to 2 are COM1, the USB adapter and the refused port. An entry with info shows
    // "<name> - <description> <serial>". One with a shortNote shows "<name> <device> -
    // <shortNote>" and its long note as the tooltip.
    page.Load(*f.profile, {"COM1", usb, denied});
    QCOMPARE(page.portCombo()->itemText(1), QString("/dev/ttyUSB0 - FT232R USB UART A10K3"));
    QCOMPARE(page.port2Combo()->itemText(2), QString("COM3 /dev/ttyS2 - permission denied"));
    QCOMPARE(page.portCombo()->itemData(2, Qt::ToolTipRole).toString(), QString::fromStdString(denied.note));
    // A fresh profile leaves reconnecting switched on.
    QVERIFY(page.reconnectCheck()->isChecked());

    page.portCombo()->setCurrentIndex(1);
    page.reconnectCheck()->setChecked(false);
    page.baudCombo()->setEditText("921600");
    QVERIFY(page.Store(*f.profile, false));
    // The adapter's path is stored, not the label shown for it.
    QCOMPARE(f.profile->GetProfileString("Settings", "ComPortNum", ""), std::string("/dev/ttyUSB0"));
    QCOMPARE(f.profile->GetProfileInt("Settings", "AutoReconnect", -1), 0);
    QCOMPARE(f.profile->GetProfileInt("Settings", "CustomBaudrate", -1), 921600);

    // A typed by-id path is stored as typed, and shown again.
    page.portCombo()->setEditText(QString::fromStdString(usb.info.byId));
    QVERIFY(page.Store(*f.profile, false));
    QCOMPARE(f.profile->GetProfileString("Settings", "ComPortNum", ""), usb.info.byId);
    // A second page loaded from the same profile shows the stored baud and the unchecked box, so
    // Store and Load round-trip.
    CDialogSerialRS232 again(f.prompt);
    again.Load(*f.profile, {"COM1", usb});
    QCOMPARE(again.baudCombo()->currentText(), QString("921600"));
    QVERIFY(!again.reconnectCheck()->isChecked());
    SaveScreenshot(page, "rs232-port-names");
  }

  // Typed with real keys: a listed device's path that the list completes to
  // its label is stored as the path; an unlisted device path as typed.
  void rs232PortTakesATypedDevicePath() {
    AppFixture f;
    CDialogSerialRS232 page(f.prompt);
    SerialPortEntry usb("/dev/ttyUSB0");
    usb.device = "/dev/ttyUSB0";
    usb.info = {"FT232R USB UART", "A10K3", ""};
    page.Load(*f.profile, {"COM1", usb});
    page.show();
    page.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&page));
    struct Typed {
      const char* keys;
      const char* stored;
    } cases[] = {{"/dev/ttyUSB0", "/dev/ttyUSB0"}, {"/dev/pts/17", "/dev/pts/17"}, {"COM1", "COM1"}};
    for (const Typed& c : cases) {
      page.portCombo()->setFocus();
      page.portCombo()->lineEdit()->selectAll();
      // Real key events let the combo's completer run. "/dev/ttyUSB0" completes to the adapter's
      // label, yet the bare path must be what is stored.
      QTest::keyClicks(page.portCombo(), QString::fromLatin1(c.keys));
      // Moving focus away ends editing before Store reads the field.
      page.baudCombo()->setFocus();  // the user moves on
      QVERIFY(page.Store(*f.profile, false));
      QCOMPARE(f.profile->GetProfileString("Settings", "ComPortNum", ""), std::string(c.stored));
    }
  }

  // The port field is the recent-list combo box: a device path typed and
  // stored is offered after the port list's names the next time, newest
  // first, completes as it is typed, and a listed port is not added twice.
  void rs232PortRemembersTypedDevicePaths() {
    AppFixture f;
    {
      // The inner scope destroys this page before the second one loads, so the second sees only
      // what reached the profile.
      CDialogSerialRS232 page(f.prompt);
      page.Load(*f.profile, TwoPorts());
      // The two paths not in the port list join the recent list, the newest as Port1. COM2 is
      // already listed, so it is not added, and Port3 stays empty.
      for (const char* typed : {"/dev/pts/17", "/dev/ttyAMA3", "COM2"}) {
        page.portCombo()->setEditText(QString::fromLatin1(typed));
        QVERIFY(page.Store(*f.profile, false));
      }
    }
    QCOMPARE(f.profile->GetProfileString("Recent Com Ports", "Port1", ""), std::string("/dev/ttyAMA3"));
    QCOMPARE(f.profile->GetProfileString("Recent Com Ports", "Port2", ""), std::string("/dev/pts/17"));
    QCOMPARE(f.profile->GetProfileString("Recent Com Ports", "Port3", ""), std::string());
    CDialogSerialRS232 page(f.prompt);
    page.Load(*f.profile, TwoPorts());
    CComboBoxCus* combo = page.portCombo();
    QStringList items;
    for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
    // The listed names come first, then the recent paths, newest first.
    QCOMPARE(items, (QStringList{"COM1", "COM2", "/dev/ttyAMA3", "/dev/pts/17"}));
    QCOMPARE(combo->currentText(), QStringLiteral("COM2"));  // the stored port stays selected
    page.show();
    page.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&page));
    combo->setFocus();
    combo->lineEdit()->selectAll();
    // "/dev/p" matches only "/dev/pts/17", so it completes to that path. Storing it again moves it
    // to Port1.
    QTest::keyClicks(combo, "/dev/p");
    QCOMPARE(combo->currentText(), QStringLiteral("/dev/pts/17"));
    QVERIFY(page.Store(*f.profile, false));
    QCOMPARE(f.profile->GetProfileString("Settings", "ComPortNum", ""), std::string("/dev/pts/17"));
    QCOMPARE(f.profile->GetProfileString("Recent Com Ports", "Port1", ""), std::string("/dev/pts/17"));
    QVERIFY(f.prompt.Messages().empty());
  }

  void theAddressComboCompletesFromItsList() {
    CComboBoxCus combo;
    combo.AddToList("projector.av.example");
    combo.AddToList("127.0.0.1");
    combo.setEditText("");
    combo.show();
    QTest::keyClicks(&combo, "pro");
    QCOMPARE(combo.currentText(), QString("projector.av.example"));
    // The completed tail after the typed "pro" is left selected, so the next key replaces it.
    QCOMPARE(combo.lineEdit()->selectedText(), QString("jector.av.example"));
    // The first Backspace deletes only the selection, giving "pro". The second deletes a character
    // and does not complete again.
    QTest::keyClick(&combo, Qt::Key_Backspace);
    QCOMPARE(combo.currentText(), QString("pro"));
    QTest::keyClick(&combo, Qt::Key_Backspace);
    QCOMPARE(combo.currentText(), QString("pr"));  // erasing never completes
  }

  void setComPortSendsTheRemoteCommand() {
    AppFixture f;
    std::vector<std::string> sent;
    CDialogSetComPort dialog(*f.profile, {"COM1", "COM12"}, [&](const std::string& b) {
      sent.push_back(b);
      return true;
    });
    dialog.portCombo()->setCurrentText("COM12");
    dialog.baudCombo()->setCurrentText("115200");
    dialog.parityCombo()->setCurrentText("Even");
    dialog.dataBitsCombo()->setCurrentText("7");
    dialog.stopBitsCombo()->setCurrentText("2");
    dialog.setButton()->click();
    // A second click sends the same string again; repeated sends are not merged.
    dialog.setButton()->click();
    QCOMPARE(sent, (std::vector<std::string>{"w12*115200,E,7,2cp\r", "w12*115200,E,7,2cp\r"}));
    SaveScreenshot(dialog, "set-com-port");
  }

  void timeoutWindowChecksItsRangeStoresAndSends() {
    AppFixture f("[Settings]\nConnTimeout=600\nConnTOStartup=1\n");
    std::vector<std::string> sent;
    CDialogConnectionTimeout dialog(*f.profile, [&](const std::string& c) { sent.push_back(c); });
    QCOMPARE(dialog.secondsEdit()->text(), QString("600"));
    QVERIFY(dialog.atStartupCheck()->isChecked());
    auto* unit = dialog.findChild<QLabel*>(QStringLiteral("TimeoutUnit"));
    QVERIFY2(unit != nullptr && unit->text() == QStringLiteral("seconds"), "the field names its unit");
    SaveScreenshot(dialog, "connection-timeout");
    // Each bad value ("9", "650001" and an empty field) leaves the dialog rejected. Nothing is
    // sent, and the stored 600 stays.
    for (const char* bad : {"9", "650001", ""}) {
      dialog.secondsEdit()->setText(bad);
      dialog.accept();
      QCOMPARE(dialog.result(), int(QDialog::Rejected));
    }
    QVERIFY(sent.empty());
    QCOMPARE(f.profile->GetProfileInt("Settings", "ConnTimeout", 0), 600);
    dialog.defaultButton()->click();
    QCOMPARE(dialog.secondsEdit()->text(), QString("1800"));
    QVERIFY(!dialog.atStartupCheck()->isChecked());
    dialog.accept();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // The two literals are split because a \x escape takes every hex digit after it. Written as
    // one literal, "\x1b0" would be read as a single escape.
    QCOMPARE(sent, (std::vector<std::string>{"\x1b"
                                             "0*180TC\r"}));
    QCOMPARE(f.profile->GetProfileInt("Settings", "ConnTimeout", 0), 1800);
    QCOMPARE(f.profile->GetProfileInt("Settings", "ConnTOStartup", -1), 0);
  }

  void passwordWindowIsMaskedAndRefusesOverlongPasswords() {
    RecordingPrompt prompt;
    CDialogEnterPassword dialog(prompt);
    QCOMPARE(dialog.passwordEdit()->echoMode(), QLineEdit::Password);
    SaveScreenshot(dialog, "enter-password");
    // Fifteen characters, one more than the limit named in the message.
    dialog.passwordEdit()->setText("abcdefghijklmno");
    dialog.accept();
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(prompt.Messages().size(), size_t(1));
    QVERIFY(prompt.Messages()[0].text.find("at most 14 characters") != std::string::npos);
    // A space and '!' pass here, and the text is returned exactly as typed.
    dialog.passwordEdit()->setText("pass word!");  // taken as typed
    dialog.accept();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.Password(), std::string("pass word!"));
  }
};

// QTEST_MAIN supplies main() with an application object. The .moc include is needed because a
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(SetupDialogsTest)
#include "setup_dialogs_test.moc"
