// The answer parser and the merge rules, as tables of datagrams.
#include <gtest/gtest.h>

#include "discovery/device_list.h"
#include "discovery/discovery_datagram.h"
#include "persistence/xml/mem_xml_element.h"

namespace lintrova::discovery {
namespace {

using namespace std::string_literals;

// An identity answer: part number, version and name each end in NUL, a six-byte MAC block follows,
// then the tail of password, port and model lines. With these field lengths the MAC occupies bytes
// 23 to 28 (11 + 5 + 7 = 23), which the offsets in the tests below rely on.
std::string Identity(std::string tail = "\r\n23\r\nOV-2000\r"s) {
  return "60-1234-01\0"s + "1.04\0"s + "Rack A\0"s + "\x02\x4F\x56\x00\x01\x02"s + tail;
}

// The four parts are 4, 4, 13 and 14 bytes long, 35 in all.
TEST(DiscoveryDatagram, RequestIsTheFixed35Bytes) {
  auto request = RequestDatagram();
  ASSERT_EQ(request.size(), 35u);
  EXPECT_EQ(request.substr(0, 4), "UDPC");
  EXPECT_EQ(request.substr(4, 4), "\xFF\xFF\xFF\xFF");
  EXPECT_EQ(request.substr(8, 13), std::string(13, ' '));
  EXPECT_EQ(request.substr(21),
            "\x1B"
            "BC\r\x1B"
            "CA\r\x1B"
            "MT\r1I");
}

// The six MAC bytes become two-digit hex pairs joined by dashes, and the empty line after the MAC
// makes hasPassword "no".
TEST(DiscoveryDatagram, IdentityWithAllLines) {
  auto answer = ParseAnswer(Identity());
  ASSERT_TRUE(answer.valid);
  EXPECT_EQ(answer.macAddress, "02-4F-56-00-01-02");
  EXPECT_EQ(answer.partNum, "60-1234-01");
  EXPECT_EQ(answer.version, "1.04");
  EXPECT_EQ(answer.name, "Rack A");
  EXPECT_EQ(answer.hasPassword, "no");
  EXPECT_EQ(answer.telnetPort, "23");
  EXPECT_EQ(answer.modelName, "OV-2000");
}

// Each variant still parses as valid; a tail that stops early leaves the later fields unset rather
// than empty. A password line starting with "E24" or "****" gives "yes", leading zeros of the port
// are dropped down to a single "0", and a MAC block with another prefix, too few bytes or no NUL
// at all yields no MAC.
TEST(DiscoveryDatagram, IdentityVariants) {
  struct Case {
    std::string datagram;
    std::string mac;
    std::optional<std::string> password, port, model;
  } cases[] = {
      {Identity(""), "02-4F-56-00-01-02", {}, {}, {}},                         // ends after the MAC
      {Identity("****xx0023\r\nM\r"), "02-4F-56-00-01-02", "yes", "23", "M"},  // "0023" -> "23"
      {Identity("E24xy0000\r\n"), "02-4F-56-00-01-02", "yes", "0", {}},        // all zeros -> "0"
      {Identity("\r\n23\r\n5"), "02-4F-56-00-01-02", "no", "23", {}},          // digit after the port: end
      {Identity("\r\n23"), "02-4F-56-00-01-02", "no", {}, {}},                 // port without CR LF
      {"60-1\0"
       "v\0"
       "n\0"
       "\x00\x11\x22\x00\x01\x02\r\n23\r\n"s,
       "",
       {},
       {},
       {}},  // wrong prefix
      {"60-1\0"
       "v\0"
       "n\0"
       "\x02\x4F\x56\x01"s,
       "",
       {},
       {},
       {}},  // short MAC block
      {"60-no terminator"s, "", {}, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.datagram));
    auto answer = ParseAnswer(c.datagram);
    EXPECT_TRUE(answer.valid);
    EXPECT_EQ(answer.macAddress, c.mac);
    EXPECT_EQ(answer.hasPassword, c.password);
    EXPECT_EQ(answer.telnetPort, c.port);
    EXPECT_EQ(answer.modelName, c.model);
  }
}

// Without the identity fields no MAC is set; a single line counts only when it ends in CR LF, so
// the bare model text and the empty datagram are invalid.
TEST(DiscoveryDatagram, SingleLineForms) {
  struct Case {
    std::string datagram;
    bool valid;
    std::optional<std::string> password, port, model;
  } cases[] = {
      {"\r\n", true, "no", {}, {}},     {"E24ab\r\n", true, "yes", {}, {}},       {"****ab\r\n", true, "yes", {}, {}},
      {"0023\r\n", true, {}, "23", {}}, {"OV-2000\r\n", true, {}, {}, "OV-2000"}, {"OV-2000", false, {}, {}, {}},
      {"", false, {}, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.datagram);
    auto answer = ParseAnswer(c.datagram);
    EXPECT_EQ(answer.valid, c.valid);
    EXPECT_TRUE(answer.macAddress.empty());
    EXPECT_EQ(answer.hasPassword, c.password);
    EXPECT_EQ(answer.telnetPort, c.port);
    EXPECT_EQ(answer.modelName, c.model);
  }
}

// Merge returns whether the list changed: a lone port line for an unknown address and an identity
// whose second MAC byte (offset 24) is altered create nothing, the same identity twice changes
// nothing, and a model line then updates the one record.
TEST(DiscoveryMerge, OnlyIdentityAnswersCreateDevices) {
  DeviceList list;
  EXPECT_FALSE(list.Merge("127.0.0.2", ParseAnswer("23\r\n")));
  EXPECT_FALSE(list.Merge("127.0.0.2", ParseAnswer(Identity().replace(24, 1, "\x11"))));
  EXPECT_TRUE(list.Empty());
  EXPECT_TRUE(list.Merge("127.0.0.2", ParseAnswer(Identity())));
  ASSERT_EQ(list.Records().size(), 1u);
  EXPECT_FALSE(list.Merge("127.0.0.2", ParseAnswer(Identity()))) << "the same answer again changes nothing";
  EXPECT_TRUE(list.Merge("127.0.0.2", ParseAnswer("OV-3000\r\n")));
  EXPECT_EQ(list.Records()[0][Field::ModelName], "OV-3000");
}

// Fields that the shorter identity leaves unset keep what the earlier answer stored.
TEST(DiscoveryMerge, IdentityEndingAfterMacKeepsTheLines) {
  DeviceList list;
  list.Merge("127.0.0.2", ParseAnswer(Identity()));
  list.Merge("127.0.0.2", ParseAnswer(Identity("")));
  EXPECT_EQ(list.Records()[0][Field::TelnetPort], "23");
  EXPECT_EQ(list.Records()[0][Field::ModelName], "OV-2000");
  EXPECT_EQ(list.Records()[0][Field::HasPassword], "no");
}

// Two MACs at one address make two records, and a single line cannot say which one it is for, so
// it changes neither; an identity cut after the MAC (the first 29 bytes) with a new tail updates
// only the matching record.
TEST(DiscoveryMerge, SameAddressTwoMacsIgnoresSingleLines) {
  DeviceList list;
  std::string second = Identity();
  second[28] = '\x09';  // last MAC byte
  list.Merge("127.0.0.2", ParseAnswer(Identity()));
  list.Merge("127.0.0.2", ParseAnswer(second));
  ASSERT_EQ(list.Records().size(), 2u);
  EXPECT_FALSE(list.Merge("127.0.0.2", ParseAnswer("999\r\n")));
  EXPECT_EQ(list.Records()[0][Field::TelnetPort], "23");
  EXPECT_EQ(list.Records()[1][Field::TelnetPort], "23");
  EXPECT_TRUE(list.Merge("127.0.0.2", ParseAnswer(second.substr(0, 29) + "\r\n99\r\nX\r")));
  EXPECT_EQ(list.Records()[0][Field::TelnetPort], "23");
  EXPECT_EQ(list.Records()[1][Field::TelnetPort], "99");
}

// Control bytes are dropped from each field: "0\x01" "23" becomes "23" once the control byte and
// the leading zero go, and a line of control bytes alone is no answer.
TEST(DiscoveryMerge, ControlBytesInAnAnswerNeverCostTheOtherDevices) {
  // One device with a NUL in its model line, an escape in its name and a
  // stray byte in its port line; one ordinary device beside it.
  std::string odd = "60-1234-01\0"s + "1.04\0"s + "Rack\x1B B\0"s + "\x02\x4F\x56\x00\x01\x09"s +
                    "\r\n0\x01"
                    "23\r\nOV\0-2000\r"s;
  auto answer = ParseAnswer(odd);
  EXPECT_EQ(answer.name, "Rack B");
  EXPECT_EQ(answer.telnetPort, "23");
  EXPECT_EQ(answer.modelName, "OV-2000");
  EXPECT_EQ(ParseAnswer("OV\x00\x07-3000\r\n"s).modelName, "OV-3000");
  EXPECT_FALSE(ParseAnswer("\x01\x02\r\n"s).valid) << "control bytes alone are no empty password line";
  DeviceList list;
  list.Merge("127.0.0.2", ParseAnswer(Identity()));
  list.Merge("127.0.0.3", answer);
  EXPECT_FALSE(list.Merge("127.0.0.3", ParseAnswer("\x1B\x07\0\r\n"s))) << "nothing to say, nothing changed";
  list.IncludeAll();
  // The result crosses the control's boundary as a C string.
  std::string crossed = list.ResultText().c_str();
  xml::CMemXMLElement root;
  std::string reason;
  ASSERT_TRUE(root.ParseBuffer(crossed, &reason)) << reason << "\n" << crossed;
  ASSERT_EQ(root.Children().Count(), 2u) << crossed;
  EXPECT_EQ(root.Children().At(1)->FindElement("model_name")->Value(), "OV-2000");
  // Every byte of the result is a line break or printable, so no NUL cuts the C string short and
  // the XML parser sees both devices.
  for (char c : crossed) EXPECT_TRUE(c == '\n' || c == '\r' || static_cast<unsigned char>(c) >= 0x20) << int(c);
}

}  // namespace
}  // namespace lintrova::discovery
