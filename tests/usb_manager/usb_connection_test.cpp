// The USB kind of connection against the test component, loaded through its
// program identifiers from the profile like any component: connect, bytes
// both ways, the start-up choice of device 0, and the detach rules.
#include <gtest/gtest.h>

#include "app/lintrova_app.h"
#include "app/startup_connection.h"
#include "persistence/session_file.h"
#include "settings/settings_table.h"
#include "connections/usb_messages.h"
#include "tests/usb_manager/usb_test_fixture.h"

namespace lintrova::testing {
namespace {

using Kind = TrafficCall::Kind;

class UsbConnectionTest : public UsbFixture {};

TEST_F(UsbConnectionTest, ConnectsToTheChosenDeviceAndCarriesEveryByteBothWays) {
  ConnectTo(1);
  EXPECT_EQ(status_.Status(), "Connected to Quoril USB Device 1");
  EXPECT_EQ(status_.Title(), "Lintrova - Connected to Quoril USB Device 1");
  EXPECT_EQ(Control(6), "1");
  EXPECT_EQ(Control(8), "9600-N-8-1");  // the RS-232 line settings, for devices that need a speed
  // A zero byte is sent like any other.
  EXPECT_TRUE(manager_->WriteBytes("A\0B\r", 4));
  EXPECT_TRUE(manager_->WriteTypedByte('\0'));
  EXPECT_EQ(Control(5), "4100420D00");
  Control(4, {"6F6B000D"});
  PumpPending();
  EXPECT_EQ(traffic_.Joined(Kind::Response), std::string("ok\0\r", 4));
  EXPECT_TRUE(errors_.Errors().empty());
}

TEST_F(UsbConnectionTest, WithNoDeviceChosenOnlyAStartupConnectOrAFreshSessionTakesDeviceZero) {
  // Neither: fails at once, opens nothing.
  manager_->Connect(4);
  EXPECT_FALSE(manager_->state().connectionMade);
  EXPECT_EQ(status_.Status(), "Disconnected");
  EXPECT_EQ(Control(9), "0");
  EXPECT_TRUE(PromptSaid("No USB device is selected."));
  EXPECT_EQ(parameters_.usbDevice, -1);

  struct Case {
    bool connectStartup, sessionLoaded;
  };
  for (const Case c : {Case{true, false}, Case{false, true}}) {
    PutSetting(profile_, settings::ConnectStartup, c.connectStartup ? 1 : 0);
    parameters_.usbDevice = -1;
    parameters_.usbSessionLoaded = c.sessionLoaded;
    manager_->Connect(4);
    EXPECT_TRUE(manager_->state().connectionMade);
    EXPECT_EQ(status_.Status(), "Connected to Quoril USB Device 0");
    EXPECT_EQ(Control(6), "0");
    EXPECT_FALSE(parameters_.usbSessionLoaded);  // the session's turn is used up
    manager_->TearDown();
  }
  // A failed open puts the choice back to none and says why.
  parameters_.usbDevice = -1;
  parameters_.usbSessionLoaded = true;
  Control(7, {"the device is busy"});
  manager_->Connect(4);
  EXPECT_FALSE(manager_->state().connectionMade);
  EXPECT_EQ(parameters_.usbDevice, -1);
  EXPECT_TRUE(PromptSaid("Unable to open Quoril USB Device 0.\n\nthe device is busy"));
  PumpPending();
  EXPECT_TRUE(Unhandled(UM_CONNECTION_SETUP));  // the set-up dialog comes again
}

// A component that does not name the removed device: a removal notice and a
// full block, in either order, are the unplugged device; a full block alone
// is data; a notice alone waits.
TEST_F(UsbConnectionTest, RemovalNoticeAndFullBlockInEitherOrderReportTheDisconnect) {
  const std::string fullBlock(UsbDetachRules::kFullBlock * 2, 'A');  // hex of 4096 bytes 0xAA
  for (const bool removalFirst : {true, false}) {
    SCOPED_TRACE(removalFirst ? "removal first" : "block first");
    errors_.Clear();
    traffic_.Clear();
    ConnectTo(0);
    if (removalFirst) {
      Control(3);
      PumpPending();
      EXPECT_TRUE(errors_.Errors().empty());  // a notice alone is not yet a detach
      Control(4, {fullBlock});
    } else {
      Control(4, {fullBlock});
      PumpPending();
      EXPECT_EQ(traffic_.Sizes(Kind::Response), std::vector<size_t>{4096});  // a full block alone is data
      Control(3);
    }
    PumpPending();
    ASSERT_EQ(errors_.Errors().size(), 1u);
    EXPECT_EQ(errors_.Errors()[0].text, "Quoril USB Device Disconnected");
    EXPECT_EQ(errors_.Errors()[0].severity, ErrorSeverity::Error);
    EXPECT_EQ(status_.Status(), "Disconnected");
    EXPECT_TRUE(manager_->state().disconnected);
    EXPECT_TRUE(manager_->CanReconnect());
    EXPECT_EQ(traffic_.Markers().back(), "Disconnected");
    EXPECT_EQ(traffic_.Sizes(Kind::Response).size(), removalFirst ? 0u : 1u);  // the last block was no data
    // After the data-side detach the port closes a moment later, on the
    // window thread.
    EXPECT_TRUE(PumpUntil([&] { return Control(6) == "-1"; }));
    EXPECT_FALSE(manager_->WriteBytes("x", 1));
  }
}

TEST_F(UsbConnectionTest, ARemovalNoticeNamingTheOpenDeviceIsADetachAtOnce) {
  ConnectTo(1);
  Control(3, {"0"});  // another device went
  Control(4, {std::string(8192, '0')});
  PumpPending();
  EXPECT_TRUE(errors_.Errors().empty());
  EXPECT_EQ(traffic_.Sizes(Kind::Response), std::vector<size_t>{4096});
  Control(3, {"1"});
  PumpPending();
  ASSERT_EQ(errors_.Errors().size(), 1u);
  EXPECT_EQ(errors_.Errors()[0].text, "Quoril USB Device Disconnected");
  EXPECT_EQ(Control(6), "-1");  // closed at once
  EXPECT_EQ(status_.Status(), "Disconnected");
}

TEST_F(UsbConnectionTest, AFailedWriteEndsTheConnectionWithTheReason) {
  ConnectTo(0);
  Control(10, {"1"});
  EXPECT_FALSE(manager_->WriteBytes("ping", 4));
  ASSERT_EQ(errors_.Errors().size(), 1u);
  EXPECT_EQ(errors_.Errors()[0].text, "Quoril USB Device Disconnected\n\nscripted write failure");
  EXPECT_TRUE(manager_->state().disconnected);
  EXPECT_EQ(traffic_.Markers().back(), "Disconnected");
}

TEST_F(UsbConnectionTest, EventsOfAClosedPortAreDroppedAndListEventsReachTheWatcher) {
  int refreshes = 0;
  usb_->WatchDeviceList([&] { ++refreshes; });
  EXPECT_EQ(usb_->ListDevices(nullptr), (std::vector<usb::Device>{{0, "Model X 4A21"}, {1, "Model Y 77"}}));
  ConnectTo(0);
  Control(4, {"41"});  // queued, then the port closes before the window thread takes it
  manager_->TearDown();
  ConnectTo(1);
  Control(2);
  Control(3, {"0"});
  PumpPending();
  EXPECT_TRUE(traffic_.Joined(Kind::Response).empty());
  EXPECT_EQ(refreshes, 2);
  EXPECT_TRUE(errors_.Errors().empty());
  usb_->WatchDeviceList({});
}

// A session saved with the USB kind names no device; opened at start-up it
// connects to device 0.
TEST_F(UsbConnectionTest, ASessionOfTheUsbKindConnectsAtStartUpToDeviceZero) {
  const std::string path = (dir_ / "usb.qts").string();
  Settings settings;
  ConnectionParameters saved;
  saved.type = CommType::Usb;
  const auto error = SaveSessionFile(path, {settings, saved, profile_}, SessionScope::Whole);
  ASSERT_FALSE(error) << error->Message();

  RecordingPrompt prompt;
  CLintrovaApp app(profile_, prompt, requests_);
  app.sessionPath = path;
  ASSERT_TRUE(app.InitInstance(""));
  StartupState state;
  state.dialogSuppressed = app.startupDialogSuppressed;
  state.commandLineConnection = app.commandLine.tcpip || app.commandLine.rs232;
  state.commandLineType = static_cast<int>(app.connection.type);
  const StartupActions actions = StartupConnection().OnPaint(state);
  ASSERT_EQ(actions.connectType, 4);

  ConnectionManager manager(app.connection, {profile_, traffic_, status_, errors_, requests_}, timing_);
  UsbConnection usb(app.connection, {profile_, traffic_, status_, errors_, requests_, manager.state()});
  manager.SetUsbLink(&usb);
  manager.Connect(*actions.connectType);
  EXPECT_TRUE(manager.state().connectionMade);
  EXPECT_EQ(status_.Status(), "Connected to Quoril USB Device 0");
  EXPECT_EQ(Control(6), "0");
  manager.TearDown();
  manager.SetUsbLink(nullptr);
}

}  // namespace
}  // namespace lintrova::testing
