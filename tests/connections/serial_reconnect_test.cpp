// Automatic reconnect of a serial connection and custom baud rates, on real
// pseudo-terminals. An adapter that is pulled and plugged in again is a
// pseudo-terminal that is closed and a new one made; a symlink in a folder
// of the test's own plays its /dev/serial/by-id name, which udev points at
// whatever /dev/ttyUSBn the adapter gets this time.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "connections/messages.h"
#include "connections/serial_baud_rate.h"
#include "tests/support/connection_fixture.h"
#include "tests/support/fake_serial_sysfs.h"

namespace lintrova {
namespace {

using testing::TrafficCall;
namespace fs = std::filesystem;

class SerialReconnectTest : public testing::ConnectionFixture {
 protected:
  SerialReconnectTest() {
    fs::create_directory(byId_);
    manager_->SetDeviceTree({(dir_ / "sys").string(), byId_.string()});
    parameters_.autoReconnect = true;
  }

  // udev's link for the adapter now behind `device`.
  void LinkById(const testing::PseudoTerminal& device) {
    fs::remove(link_);
    fs::create_symlink(device.SlavePath(), link_);
  }

  bool StatusIs(const std::string& text) {
    return PumpUntil([&] { return status_.Status() == text; });
  }

  // A new pseudo-terminal with the number that `path` had: the kernel gives
  // out the lowest free number. Null when another program took it first.
  static std::unique_ptr<testing::PseudoTerminal> TerminalAt(const std::string& path) {
    testing::WaitFor([&] { return !fs::exists(path); });
    std::vector<std::unique_ptr<testing::PseudoTerminal>> lower;
    for (int i = 0; i < 64; ++i) {
      auto next = std::make_unique<testing::PseudoTerminal>();
      if (next->SlavePath() == path) return next;
      lower.push_back(std::move(next));
    }
    return nullptr;
  }

  size_t MarkersWith(const std::string& text) {
    const auto markers = traffic_.Markers();
    return static_cast<size_t>(std::count(markers.begin(), markers.end(), text));
  }

  const fs::path byId_ = dir_ / "by-id";
  const fs::path link_ = byId_ / "usb-Quoril_USB_Serial_A10K3-if00-port0";
};

TEST_F(SerialReconnectTest, APulledAdapterIsWaitedForAndReopenedByItsStableNameWithTheGapMarked) {
  LinkById(*device1_);
  ConnectRs232();
  // A new adapter node while the old one is still held: it gets another path.
  auto replugged = std::make_unique<testing::PseudoTerminal>();
  ASSERT_NE(replugged->SlavePath(), device1_->SlavePath());

  // What came before the plug was pulled stays, once, before the marker. (A
  // hang-up makes the kernel drop what the port had not yet been read, so
  // the test lets the listener take the bytes first.)
  device1_->Send("before the gap\r");
  ASSERT_TRUE(PumpUntil([&] { return traffic_.Joined(TrafficCall::Response) == "before the gap\r"; }));
  device1_->Unplug();
  fs::remove(link_);
  ASSERT_TRUE(StatusIs("Waiting for COM5..."));
  EXPECT_EQ(traffic_.Joined(TrafficCall::Response), "before the gap\r");
  EXPECT_TRUE(manager_->WaitingForDevice());
  EXPECT_TRUE(errors_.Errors().empty()) << errors_.Errors()[0].text;
  EXPECT_TRUE(manager_->state().connectionMade);
  EXPECT_FALSE(manager_->state().disconnected) << "Disconnect stays offered to end the wait";
  EXPECT_FALSE(manager_->CanReconnect());
  EXPECT_FALSE(manager_->WriteBytes("lost?\r", 6));
  PumpPending();
  EXPECT_EQ(requests_.Size(), 0u) << "nothing is posted while the device is away";

  LinkById(*replugged);
  const std::string connected = "Connected to COM5 @9600-N-8-1";
  ASSERT_TRUE(StatusIs(connected)) << status_.Status() << " " << CSerial::CheckPort(link_.string()) << " "
                                   << (errors_.Errors().empty() ? "" : errors_.Errors()[0].text);
  EXPECT_FALSE(manager_->WaitingForDevice());
  EXPECT_EQ(manager_->FirstPort().DevicePath(), link_.string());
  const auto markers = traffic_.Markers();
  ASSERT_EQ(markers.size(), 3u);
  EXPECT_EQ(markers[0], connected);
  EXPECT_EQ(markers[1], "Waiting for COM5...");
  EXPECT_EQ(markers[2].rfind(connected + " again after a gap of ", 0), 0u) << markers[2];
  EXPECT_EQ(markers[2].substr(markers[2].size() - 2), " s");

  replugged->Send("after\r");
  EXPECT_TRUE(PumpUntil([&] { return traffic_.Joined(TrafficCall::Response) == "before the gap\rafter\r"; }));
  ASSERT_TRUE(manager_->WriteBytes("POWR?\r", 6));
  EXPECT_EQ(replugged->Receive(6), "POWR?\r");
  EXPECT_TRUE(errors_.Errors().empty());
}

TEST_F(SerialReconnectTest, APortWithoutAStableNameIsWaitedForAtItsPath) {
  // COM5 names a link of the test's own outside the by-id folder: the path
  // itself is watched.
  const fs::path path = dir_ / "ttyProjector";
  fs::create_symlink(device1_->SlavePath(), path);
  profile_.Write("Ports", "COM5", path.string());
  ConnectRs232();
  device1_->Unplug();
  fs::remove(path);
  ASSERT_TRUE(StatusIs("Waiting for COM5..."));
  testing::PseudoTerminal replugged;
  fs::create_symlink(replugged.SlavePath(), path);
  ASSERT_TRUE(StatusIs("Connected to COM5 @9600-N-8-1"));
  replugged.Send("x");
  EXPECT_TRUE(PumpUntil([&] { return traffic_.Joined(TrafficCall::Response) == "x"; }));
}

// A USB adapter without a by-id name (COM5 names its node directly) comes
// back under the same numbers; sysfs tells whether it is the same adapter.
// The test's sysfs gives the pseudo-terminal's numbers a USB identity, and
// a new terminal that gets the same number plays the node coming back.
TEST_F(SerialReconnectTest, ThePathIsReopenedOnlyWhenTheSameDeviceIsBackThere) {
  testing::FakeSerialSysfs sysfs(dir_.path());
  const std::string path = device1_->SlavePath();
  const std::string numbers = testing::FakeSerialSysfs::NumbersOf(path);
  sysfs.SetUsbIdentity(numbers, "1-2", "0403", "6001", "A10K3");
  ConnectRs232();
  device1_->Unplug();
  ASSERT_TRUE(StatusIs("Waiting for COM5..."));
  // Another adapter is plugged in and gets the node.
  sysfs.SetUsbIdentity(numbers, "1-2", "0403", "6001", "B20X9");
  auto other = TerminalAt(path);
  if (!other) GTEST_SKIP() << "another program took " << path << " first";
  const std::string refused = path +
                              " is now a different device (USB 0403:6001 serial B20X9 instead of USB 0403:6001 serial "
                              "A10K3); still waiting for COM5...";
  ASSERT_TRUE(StatusIs(refused)) << status_.Status();
  // Said once, however often the watch looks again (it looks every
  // kRecheck), and the other device is left alone.
  PumpUntil([] { return false; }, 3 * DeviceReturnWatch::kRecheck);
  EXPECT_EQ(MarkersWith(refused), 1u);
  EXPECT_TRUE(manager_->WaitingForDevice());
  EXPECT_FALSE(manager_->FirstPort().IsOpen());
  EXPECT_FALSE(manager_->WriteBytes("POWR0\r", 6));
  EXPECT_EQ(other->ReceiveAvailable(), "");
  EXPECT_TRUE(errors_.Errors().empty());

  // The first adapter is back, under the same numbers.
  sysfs.SetUsbIdentity(numbers, "1-2", "0403", "6001", "A10K3");
  ASSERT_TRUE(StatusIs("Connected to COM5 @9600-N-8-1")) << status_.Status();
  ASSERT_TRUE(manager_->WriteBytes("POWR1\r", 6));
  EXPECT_EQ(other->Receive(6), "POWR1\r");
  const auto markers = traffic_.Markers();
  ASSERT_EQ(markers.size(), 4u) << ::testing::PrintToString(markers);
  EXPECT_EQ(markers[1], "Waiting for COM5...");
  EXPECT_EQ(markers[2], refused);
  EXPECT_EQ(markers[3].rfind("Connected to COM5 @9600-N-8-1 again after a gap of ", 0), 0u) << markers[3];
}

// /dev/pts/N without a device behind it in sysfs: a pseudo-terminal whose
// other side has closed never comes back, so the next terminal that gets
// its number (another program's) is never taken for it.
TEST_F(SerialReconnectTest, APseudoTerminalNumberGivenToANewTerminalIsNeverReopened) {
  const std::string path = device1_->SlavePath();
  ConnectRs232();
  device1_->Unplug();
  ASSERT_TRUE(StatusIs("Waiting for COM5..."));
  auto stranger = TerminalAt(path);
  if (!stranger) GTEST_SKIP() << "another program took " << path << " first";
  const std::string refused = path +
                              " is now a different device (a new pseudo-terminal: a pseudo-terminal that has "
                              "closed does not come back); still waiting for COM5...";
  ASSERT_TRUE(StatusIs(refused)) << status_.Status();
  PumpUntil([] { return false; }, 3 * DeviceReturnWatch::kRecheck);
  EXPECT_EQ(MarkersWith(refused), 1u);
  EXPECT_TRUE(manager_->WaitingForDevice());
  EXPECT_FALSE(manager_->WriteBytes("POWR0\r", 6));
  EXPECT_EQ(stranger->ReceiveAvailable(), "");
  // Disconnect still ends the wait.
  manager_->Disconnect();
  PumpPending();
  EXPECT_FALSE(manager_->WaitingForDevice());
  EXPECT_EQ(status_.Status(), "Disconnected");
}

TEST_F(SerialReconnectTest, DisconnectEndsTheWait) {
  LinkById(*device1_);
  ConnectRs232();
  device1_->Unplug();
  ASSERT_TRUE(StatusIs("Waiting for COM5..."));
  ASSERT_TRUE(manager_->CanDisconnect());
  manager_->Disconnect();
  PumpPending();
  EXPECT_FALSE(manager_->WaitingForDevice());
  EXPECT_EQ(status_.Status(), "Disconnected");
  EXPECT_EQ(traffic_.Markers().back(), "Disconnected");
  EXPECT_TRUE(manager_->CanReconnect());
  EXPECT_TRUE(errors_.Errors().empty());
}

TEST_F(SerialReconnectTest, RaruraWaitsForBothPortsAndReopensBoth) {
  LinkById(*device1_);
  ConnectRs232(2);
  device1_->Unplug();
  ASSERT_TRUE(StatusIs("Waiting for COM5..."));
  EXPECT_FALSE(manager_->SecondPort().IsOpen()) << "both sides pause together";
  testing::PseudoTerminal replugged;
  LinkById(replugged);
  ASSERT_TRUE(StatusIs("Connected to COM5 and COM6 @9600-N-8-1"));
  replugged.Send("cmd");
  device2_->Send("rsp");
  EXPECT_TRUE(PumpUntil([&] {
    return traffic_.Joined(TrafficCall::Command) == "cmd" && traffic_.Joined(TrafficCall::Response) == "rsp";
  }));
}

TEST_F(SerialReconnectTest, WithoutAutomaticReconnectTheConnectionEndsWithAMessage) {
  parameters_.autoReconnect = false;
  ConnectRs232();
  device1_->Unplug();
  ASSERT_TRUE(StatusIs("Disconnected"));
  EXPECT_FALSE(manager_->WaitingForDevice());
  ASSERT_EQ(errors_.Errors().size(), 1u);
}

TEST_F(SerialReconnectTest, ACustomRateReachesTheKernelAndNamesTheLine) {
  for (const int rate : {921600, 250000, 31250, 4000000}) {
    SCOPED_TRACE(rate);
    parameters_.line.customBaud = rate;
    ConnectRs232();
    EXPECT_EQ(manager_->FirstPort().GetBaudrate(), rate);
    EXPECT_EQ(status_.Status(), "Connected to COM5 @" + std::to_string(rate) + "-N-8-1");
    manager_->TearDown();
  }
  // The slave's settings as a second opener sees them: the test opens the
  // device node itself while nothing holds it.
  parameters_.line.customBaud = 250000;
  ConnectRs232();
  manager_->FirstPort().Close();
  const int fd = ::open(device1_->SlavePath().c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(GetBaudRate(fd), 250000);  // TCGETS2, what stty shows
  ::close(fd);
}

TEST(SerialRate, ARateTheDriverWouldChangeIsRefusedWithBothRates) {
  EXPECT_TRUE(serial::RateClose(115200, 115200));
  EXPECT_TRUE(serial::RateClose(117000, 115200));  // a UART's nearest divisor, within 2 %
  EXPECT_FALSE(serial::RateClose(3000000, 4000000));
  EXPECT_FALSE(serial::RateClose(38400, 250000));  // a driver that falls back to its default
  EXPECT_EQ(serial::RateRefusedText("/dev/ttyS0", 4000000, 3000000, 0),
            "The driver of /dev/ttyS0 does not accept 4000000 baud (it would run at 3000000 baud). Choose a "
            "rate that the adapter supports.");
  EXPECT_EQ(serial::RateRefusedText("/dev/ttyUSB0", 3500000, -1, EINVAL),
            "The driver of /dev/ttyUSB0 does not accept 3500000 baud: Invalid argument. Choose a rate that the "
            "adapter supports.");
}

}  // namespace
}  // namespace lintrova
