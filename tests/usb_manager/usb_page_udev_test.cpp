// The USB page of the Communication Setup dialog on a umockdev test bed with
// our udev component behind it: the devices listed by name and number, a
// device plugged in while the page is open appearing at once, and OK
// choosing the selected device. Set LINTROVA_SCREENSHOT_DIR to save a
// picture of the page (the test program runs under Xvfb from CTest).
// glib's headers (through umockdev's) use the word "signals", which Qt's
// headers define as a macro: they come first.
#include "tests/usb_manager/udev_testbed.h"

#include <QComboBox>
#include <QLabel>
#include <QScreen>
#include <QTabWidget>
#include <QtTest>

#include "connections/qt/dialog_connection_setup.h"
#include "connections/qt/dialog_serial_usb.h"
#include "connections/usb_connection.h"
#include "platform/component_host.h"
#include "settings/settings_table.h"
#include "tests/support/recording_traffic.h"
#include "tests/support/temp_dir.h"

using namespace lintrova;

class UsbPageUdevTest : public QObject {
  Q_OBJECT

 private slots:
  void ListsThePluggedDevicesLiveAndChoosesOne() {
    if (!testing::UdevTestbed::Available())
      QSKIP("umockdev cannot run here: the program must be started under umockdev-wrapper");
    testing::UdevTestbed testbed;
    QVERIFY(!testbed.Add("ttyUSB0", 1, "Model X", "4A21").empty());
    QVERIFY(!testbed.Add("ttyACM0", 2, "Panel", "77").empty());

    testing::TempDir dir;
    ProfileStore profile(dir / "Lintrova.conf");
    std::string reason;
    QCOMPARE(RegisterComponent(profile, QUORIL_USB_MANAGER, &reason), unsigned(LINTROVA_COMPONENT_REGISTER_OK));
    PutSetting(profile, settings::CommType, 4);
    PutSetting(profile, settings::Baudrate, 15);
    RecordingPrompt prompt;
    RequestQueue requests;
    ConnectionParameters connection;
    ConnectionState state;
    testing::RecordingTrafficSink traffic;
    testing::RecordingWindowStatus status;
    ErrorList errors;
    UsbConnection usb(connection, {profile, traffic, status, errors, requests, state});
    // The window thread takes the component's events, as the main window does.
    requests.SetWakeup([&] {
      QMetaObject::invokeMethod(
          this,
          [&] {
            while (auto r = requests.TryTake()) usb.HandleEvent(*r);
          },
          Qt::QueuedConnection);
    });

    ConnectionSetupContext context{profile, prompt, connection, {}};
    context.usbDevices = &usb;
    CDialogConnectionSetup dialog(context, {});
    QCOMPARE(dialog.tabs()->currentIndex(), 2);
    QComboBox* list = dialog.usbPage()->devices();
    QCOMPARE(Items(*list), QStringList({"Panel 77 0", "Model X 4A21 1"}));
    QCOMPARE(list->currentIndex(), 0);
    QVERIFY(dialog.usbPage()->findChildren<QLabel*>().size() >= 2);
    QVERIFY(LabelsSay(dialog, "115200-N-8-1"));
    SaveScreenshot(dialog, *list);

    list->setCurrentIndex(1);
    testbed.Add("ttyUSB1", 3, "Model X", "4A22", true);
    QTRY_COMPARE_WITH_TIMEOUT(list->count(), 3, 5000);
    QCOMPARE(list->currentText(), QString("Model X 4A21 1"));  // the choice stays
    QCOMPARE(list->itemText(2), QString("Model X 4A22 2"));
    testbed.Add("ttyACM1", 4, "Panel", "78", true);
    QTRY_COMPARE_WITH_TIMEOUT(list->count(), 4, 5000);

    dialog.accept();
    QCOMPARE(connection.type, CommType::Usb);
    QCOMPARE(connection.usbDevice, 1);
    requests.SetWakeup({});
    QCoreApplication::removePostedEvents(this);  // drains still queued would find `usb` gone
  }

 private:
  // The screen with the dialog and its open list, as a user sees them.
  static void SaveScreenshot(QDialog& dialog, QComboBox& list) {
    const QString folder = qEnvironmentVariable("LINTROVA_SCREENSHOT_DIR");
    if (folder.isEmpty()) return;
    dialog.show();
    QTest::qWait(100);
    list.showPopup();
    QTest::qWait(300);
    QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0);
    if (shot.isNull()) shot = dialog.grab();  // a platform without a screen to grab
    QVERIFY(shot.save(folder + "/usb-page.png"));
    list.hidePopup();
  }
  static QStringList Items(const QComboBox& box) {
    QStringList items;
    for (int i = 0; i < box.count(); ++i) items << box.itemText(i);
    return items;
  }
  static bool LabelsSay(const CDialogConnectionSetup& dialog, const QString& text) {
    for (const QLabel* label : dialog.usbPage()->findChildren<QLabel*>())
      if (label->text().contains(text)) return true;
    return false;
  }
};

QTEST_MAIN(UsbPageUdevTest)
#include "usb_page_udev_test.moc"
