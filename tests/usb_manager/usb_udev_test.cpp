// Our USB device manager component (libudev) on a umockdev test bed, driven
// through the program's USB connection as the window drives it: the list
// with the devices' names, a device plugged in and out while watched, bytes
// both ways through the device node's pseudo-terminal, the unplug of the
// open device, and no thread left behind.
//
// Runs under umockdev-wrapper (see CMakeLists.txt); elsewhere each test
// skips and says why.
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>

#include "tests/support/connection_fixture.h"
#include "tests/usb_manager/udev_testbed.h"
#include "connections/usb_connection.h"
#include "platform/component_host.h"

namespace lintrova::testing {
namespace {

size_t ThreadCount() {
  size_t n = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) ++n;
  return n;
}

// Reads what the program wrote to the device, bounded so a hang fails.
std::string ReadDevice(int fd, size_t wanted) {
  std::string got;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (got.size() < wanted && std::chrono::steady_clock::now() < deadline) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 100) <= 0) continue;
    char buffer[256];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) got.append(buffer, static_cast<size_t>(n));
  }
  return got;
}

class UdevUsb : public ConnectionFixture {
 protected:
  void SetUp() override {
    if (!UdevTestbed::Available())
      GTEST_SKIP() << "umockdev cannot run here: the program must be started under umockdev-wrapper";
    testbed_ = std::make_unique<UdevTestbed>();
    usbPath_ = testbed_->Add("ttyUSB0", 1, "Model X", "4A21");
    acmPath_ = testbed_->Add("ttyACM0", 2, "Panel", "77");
    ASSERT_FALSE(usbPath_.empty() || acmPath_.empty()) << testbed_->LastError();
    std::string reason;
    ASSERT_EQ(RegisterComponent(profile_, QUORIL_USB_MANAGER, &reason), LINTROVA_COMPONENT_REGISTER_OK) << reason;
    parameters_.type = CommType::Usb;
    threadsBefore_ = ThreadCount();
    usb_ = &stack_->usb();
  }
  void TearDown() override {
    if (!usb_) return;
    stack_.reset();
    usb_ = nullptr;
    // The hub's monitor, the port's reader and the delayed close have ended.
    EXPECT_EQ(ThreadCount(), threadsBefore_);
    testbed_.reset();
  }

  std::unique_ptr<UdevTestbed> testbed_;
  std::string usbPath_, acmPath_;
  size_t threadsBefore_ = 0;
  UsbConnection* usb_ = nullptr;  // the stack's
};

TEST_F(UdevUsb, ListsTheDevicesByProductAndSerialAndFollowsThePlugging) {
  std::string reason;
  EXPECT_EQ(usb_->ListDevices(&reason), (std::vector<usb::Device>{{0, "Panel 77"}, {1, "Model X 4A21"}})) << reason;
  int changes = 0;
  usb_->WatchDeviceList([&] { ++changes; });
  const std::string added = testbed_->Add("ttyUSB1", 3, "Model X", "4A22", true);
  ASSERT_TRUE(PumpUntil([&] { return changes == 1; }));
  EXPECT_EQ(usb_->ListDevices(&reason),
            (std::vector<usb::Device>{{0, "Panel 77"}, {1, "Model X 4A21"}, {2, "Model X 4A22"}}));
  // Unplugged: the others keep their numbers; the next device takes the free one.
  testbed_->Remove(acmPath_);
  ASSERT_TRUE(PumpUntil([&] { return changes == 2; }));
  EXPECT_EQ(usb_->ListDevices(&reason), (std::vector<usb::Device>{{1, "Model X 4A21"}, {2, "Model X 4A22"}}));
  testbed_->Add("ttyUSB2", 4, "Lamp", "", true);
  ASSERT_TRUE(PumpUntil([&] { return changes == 3; }));
  EXPECT_EQ(usb_->ListDevices(&reason),
            (std::vector<usb::Device>{{0, "Lamp"}, {1, "Model X 4A21"}, {2, "Model X 4A22"}}));
  usb_->WatchDeviceList({});
}

TEST_F(UdevUsb, BytesGoBothWaysAndUnpluggingTheOpenDeviceDisconnects) {
  parameters_.usbDevice = 1;
  manager_->Connect(4);
  ASSERT_TRUE(manager_->state().connectionMade) << status_.Status();
  EXPECT_EQ(status_.Status(), "Connected to Quoril USB Device 1");
  const int device = testbed_->DeviceEnd("/dev/ttyUSB0");
  ASSERT_GE(device, 0);

  EXPECT_TRUE(manager_->WriteBytes("AT\0\r", 4));
  EXPECT_EQ(ReadDevice(device, 4), std::string("AT\0\r", 4));
  const std::string answer("OK\0\r\n", 5);
  ASSERT_EQ(::write(device, answer.data(), answer.size()), 5);
  ASSERT_TRUE(PumpUntil([&] { return traffic_.Joined(TrafficCall::Response) == answer; }))
      << traffic_.Joined(TrafficCall::Response);

  const auto unplugged = std::chrono::steady_clock::now();
  testbed_->Remove(usbPath_);
  ASSERT_TRUE(PumpUntil([&] { return !errors_.Errors().empty(); }));
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - unplugged);
  std::printf("the unplug was reported after %lld ms\n", static_cast<long long>(took.count()));
  PumpUntil([] { return false; }, std::chrono::milliseconds(300));  // a second report would come now
  ASSERT_EQ(errors_.Errors().size(), 1u);
  EXPECT_EQ(errors_.Errors()[0].text.rfind("Quoril USB Device Disconnected", 0), 0u) << errors_.Errors()[0].text;
  EXPECT_EQ(status_.Status(), "Disconnected");
  EXPECT_TRUE(manager_->CanReconnect());
  EXPECT_FALSE(usb_->PortOpen());
}

}  // namespace
}  // namespace lintrova::testing
