// Port lists name the devices: product and serial number from sysfs, the
// stable by-id name, and a short reason for a port that cannot be used. The
// devices are pseudo-terminals, dressed as USB adapters by a sysfs of the
// test's own.
#include <gtest/gtest.h>

#include "connections/serial_port.h"
#include "connections/serial_port_list.h"
#include "tests/support/fake_serial_sysfs.h"
#include "tests/support/port_holder.h"
#include "tests/support/pseudo_terminal.h"

namespace lintrova {
namespace {

class SerialPortListTest : public ::testing::Test {
 protected:
  SerialPortListTest() : profile_(dir_ / "Lintrova.conf"), sysfs_(dir_.path()) {
    profile_.Write("Ports", "COM5", ftdi_.SlavePath());
    profile_.Write("Ports", "COM6", acm_.SlavePath());
    profile_.Write("Ports", "COM7", plain_.SlavePath());
    // The machine's own serial ports (a console, perhaps) stay untouched.
    for (const char* unused : {"COM1", "COM2", "COM3", "COM4", "COM8"})
      profile_.Write("Ports", unused, "/nonexistent/tty");
    sysfs_.AddUsbSerial(ftdi_.SlavePath(), "1-1", "FT232R USB UART", "A10K3",
                        "usb-FTDI_FT232R_USB_UART_A10K3-if00-port0");
    sysfs_.AddUsbSerial(acm_.SlavePath(), "1-2", "Projector Control", "");
  }

  const SerialPortEntry& Entry(const std::vector<SerialPortEntry>& list, const std::string& name) {
    for (const auto& e : list)
      if (e.name == name) return e;
    static const SerialPortEntry none;
    ADD_FAILURE() << name << " is not listed";
    return none;
  }

  testing::TempDir dir_;
  ProfileStore profile_;
  testing::FakeSerialSysfs sysfs_;
  testing::PseudoTerminal ftdi_, acm_, plain_;
};

TEST_F(SerialPortListTest, EachPortShowsItsProductSerialNumberAndStableName) {
  const auto list = ProbeSerialPorts(&profile_, 8, sysfs_.Tree());
  const struct {
    const char* name;
    std::string label;
    std::string byId;
  } cases[] = {
      {"COM5", "COM5 " + ftdi_.SlavePath() + " - FT232R USB UART A10K3",
       sysfs_.ById("usb-FTDI_FT232R_USB_UART_A10K3-if00-port0")},
      {"COM6", "COM6 " + acm_.SlavePath() + " - Projector Control", ""},
      {"COM7", "COM7 " + plain_.SlavePath(), ""},  // nothing known beyond the path
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const SerialPortEntry& e = Entry(list, c.name);
    EXPECT_EQ(PortLabel(e), c.label);
    EXPECT_EQ(e.info.byId, c.byId);
    EXPECT_TRUE(e.note.empty());
  }
}

TEST_F(SerialPortListTest, APortInUseIsListedWithTheReason) {
  testing::PortHolder otherProgram(ftdi_.SlavePath());
  const auto list = ProbeSerialPorts(&profile_, 8, sysfs_.Tree());
  const SerialPortEntry& e = Entry(list, "COM5");
  EXPECT_EQ(PortLabel(e), "COM5 " + ftdi_.SlavePath() + " - FT232R USB UART A10K3 - in use") << e.note;
  EXPECT_NE(e.note.find("is in use by"), std::string::npos) << e.note;
}

TEST_F(SerialPortListTest, TheStableNameIsTheByIdLinkOrThePathItself) {
  const auto tree = sysfs_.Tree();
  const std::string byId = sysfs_.ById("usb-FTDI_FT232R_USB_UART_A10K3-if00-port0");
  EXPECT_EQ(StableSerialName(ftdi_.SlavePath(), tree), byId);
  EXPECT_EQ(StableSerialName(byId, tree), byId);
  EXPECT_EQ(StableSerialName(plain_.SlavePath(), tree), plain_.SlavePath());
  EXPECT_EQ(StableSerialName("/nonexistent/ttyUSB9", tree), "/nonexistent/ttyUSB9");
  // A by-id path opens like any other path.
  CSerial port(&profile_);
  ASSERT_EQ(port.Open(byId), serial::kSuccess);
  EXPECT_EQ(port.DevicePath(), byId);
}

}  // namespace
}  // namespace lintrova
