// The USB contract's texts, the detach rules, the USB page's lines and the
// device manager's numbering, each on its own.
#include <gtest/gtest.h>

#include "connections/usb_contract.h"
#include "connections/usb_detach_rules.h"
#include "connections/usb_page.h"
#include "settings/settings_table.h"
#include "tests/support/temp_dir.h"
#include "usb_manager/device_numbers.h"
#include "usb_manager/port_device.h"

namespace lintrova {
namespace {

// The round trip covers every byte value from 0 to 255. Encoding writes upper-case hex, decoding
// accepts either case, and an odd length, a non-hex letter or a trailing blank gives an empty
// optional.
TEST(UsbContract, BytesTravelAsHexWithEveryByteAndBadTextIsRefused) {
  const std::string all = [] {
    std::string s;
    for (int i = 0; i < 256; ++i) s.push_back(static_cast<char>(i));
    return s;
  }();
  EXPECT_EQ(usb::BytesFromHex(usb::HexFromBytes(all)), all);
  EXPECT_EQ(usb::HexFromBytes(std::string("\0\xff", 2)), "00FF");
  EXPECT_EQ(usb::BytesFromHex("0a0B"), std::string("\x0a\x0b"));
  for (const char* bad : {"0", "0G", "zz", "00 "}) EXPECT_FALSE(usb::BytesFromHex(bad)) << bad;
}

// Each line is a number, a tab and a name. Lines are dropped when the number is not numeric or is
// negative, when there is no tab, or when the line is blank. A control byte in a name becomes a
// blank, and an empty name after the tab is kept.
TEST(UsbContract, DeviceListLinesParseAndMalformedLinesAreSkipped) {
  EXPECT_EQ(usb::ParseDeviceList(usb::FormatDeviceList({{0, "Model X 4A21"}, {3, "Tab"}})),
            (std::vector<usb::Device>{{0, "Model X 4A21"}, {3, "Tab"}}));
  EXPECT_EQ(usb::ParseDeviceList("x\tname\n-1\tneg\n2 no tab\n7\tA\x01"
                                 "B\n\n12\t\n"),
            (std::vector<usb::Device>{{7, "A B"}, {12, ""}}));
  // Only a whole decimal text gives a number; an empty text, trailing characters or a null pointer
  // give none.
  EXPECT_EQ(usb::ParseDeviceNumber("12"), 12);
  EXPECT_FALSE(usb::ParseDeviceNumber(""));
  EXPECT_FALSE(usb::ParseDeviceNumber("1x"));
  EXPECT_FALSE(usb::ParseDeviceNumber(nullptr));
}

// Each case replays its steps on fresh rules and checks only the result of the last step. A notice
// and a full block detach in either order, but a short read between them cancels the pending one.
TEST(UsbDetachRules, TheOlderRuleAndTheNamedRemoval) {
  enum Step { Removal, Block, Short };
  struct Case {
    std::vector<Step> steps;
    bool detached;  // by the last step
  };
  const Case cases[] = {
      {{Removal, Block}, true},         {{Block, Removal}, true}, {{Block}, false}, {{Removal}, false},
      {{Removal, Short, Block}, false},  // the notice lasts one read
      {{Block, Short, Removal}, false},
  };
  for (const Case& c : cases) {
    UsbDetachRules rules;
    bool detached = false;
    for (const Step s : c.steps) {
      if (s == Removal) detached = rules.OnRemovalNotice(std::nullopt, 0);
      if (s == Block) detached = rules.OnData(UsbDetachRules::kFullBlock).detached;
      if (s == Short) detached = rules.OnData(10).detached;
    }
    EXPECT_EQ(detached, c.detached) << c.steps.size();
  }
  UsbDetachRules rules;
  // A notice whose number differs from the second argument is ignored and not remembered, while a
  // matching number detaches at once.
  EXPECT_FALSE(rules.OnRemovalNotice(2, 1));
  EXPECT_FALSE(rules.RemovalNoticeSeen());
  EXPECT_TRUE(rules.OnRemovalNotice(1, 1));
  // The full block that completes a notice-first detach comes back with its show flag false.
  UsbDetachRules shown;
  shown.OnRemovalNotice(std::nullopt, 0);
  EXPECT_FALSE(shown.OnData(UsbDetachRules::kFullBlock).show);
}

// A line is the device name, a blank and the number; reading a line back gives the number after
// the last blank, or -1 when there is none. UsbLineToSelect gives the index of the device with
// that number, 0 when no device has it and -1 for an empty list.
TEST(UsbPage, LinesNumbersAndWhatStoringWrites) {
  const std::vector<usb::Device> devices{{0, "Model X 4A21"}, {3, "Panel 12"}};
  EXPECT_EQ(UsbDeviceLines(devices), (std::vector<std::string>{"Model X 4A21 0", "Panel 12 3"}));
  EXPECT_EQ(UsbDeviceNumberFromLine("Panel 12 3"), 3);
  EXPECT_EQ(UsbDeviceNumberFromLine("7"), 7);
  EXPECT_EQ(UsbDeviceNumberFromLine(""), -1);
  EXPECT_EQ(UsbDeviceNumberFromLine("Panel x"), -1);
  EXPECT_EQ(UsbLineToSelect(devices, 3), 1);
  EXPECT_EQ(UsbLineToSelect(devices, 9), 0);
  EXPECT_EQ(UsbLineToSelect({}, 0), -1);

  testing::TempDir dir;
  ProfileStore profile(dir / "Lintrova.conf");
  ConnectionParameters connection;
  // Storing sets the connection type to USB, writes 4 to the profile and takes the device number
  // from the line; an empty line gives -1.
  StoreUsbPage(profile, connection, "Panel 12 3");
  EXPECT_EQ(connection.type, CommType::Usb);
  EXPECT_EQ(GetSetting(profile, settings::CommType), 4);
  EXPECT_EQ(connection.usbDevice, 3);
  StoreUsbPage(profile, connection, "");
  EXPECT_EQ(connection.usbDevice, -1);
}

// Reconcile returns true only on its first call here, when it hands out a=0 and b=1. Removing a
// frees 0, and the later reconcile that still lists a does not bring it back. c then takes the
// lowest free number, 0, a second add of c is refused, and a returns as 2.
TEST(UsbDeviceNumbers, ANumberStaysWhileItsDeviceStaysAndNewDevicesTakeTheLowestFree) {
  using usbmanager::FoundDevice;
  const FoundDevice a{"/sys/a", "/dev/ttyACM0", "A"}, b{"/sys/b", "/dev/ttyUSB0", "B"},
      c{"/sys/c", "/dev/ttyUSB1", "C"};
  usbmanager::DeviceNumbers numbers;
  EXPECT_TRUE(numbers.Reconcile({a, b}));
  EXPECT_EQ(numbers.Remove("/sys/a"), 0);
  // The removal was announced before the system forgot the device.
  EXPECT_FALSE(numbers.Reconcile({a, b}));
  EXPECT_EQ(numbers.List(), (std::vector<usb::Device>{{1, "B"}}));
  EXPECT_EQ(numbers.Add(c), 0);
  EXPECT_FALSE(numbers.Add(c));
  EXPECT_FALSE(numbers.Reconcile({b, c}));  // a is gone for good; nothing else moves
  EXPECT_EQ(numbers.List(), (std::vector<usb::Device>{{0, "C"}, {1, "B"}}));
  EXPECT_EQ(numbers.Add(a), 2);
  ASSERT_TRUE(numbers.Find(1));
  EXPECT_EQ(numbers.Find(1)->devnode, "/dev/ttyUSB0");
}

// The text reads baud, parity, data bits and stop bits joined by dashes, then the flow control;
// 1.5 stop bits read as 2, and text that does not fit this form leaves baud and parity at 0.
TEST(UsbPortDevice, LineSettingsTextsParse) {
  const auto line = usbmanager::ParseLineSettings("115200-E-7-1.5 RTS/CTS");
  EXPECT_EQ(line.baud, 115200);
  EXPECT_EQ(line.parity, 'E');
  EXPECT_EQ(line.dataBits, 7);
  EXPECT_EQ(line.stopBits, 2);
  EXPECT_TRUE(line.rtsCts);
  EXPECT_FALSE(line.xonXoff);
  const auto bad = usbmanager::ParseLineSettings("fast");
  EXPECT_EQ(bad.baud, 0);
  EXPECT_EQ(bad.parity, 0);
}

}  // namespace
}  // namespace lintrova
