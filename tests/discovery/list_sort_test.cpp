// How the dialogs' lists compare cells, read their column specification and
// write a row's info tip.
#include <gtest/gtest.h>

#include "discovery/list_sort.h"

namespace lintrova::discovery {
namespace {

// Each case expects CompareCells to return exactly -1, 0 or 1. "9" before "10" and "00023" equal
// to "23" show that digits compare as numbers, and an empty cell sorts before a number.
TEST(DiscoveryListSort, ComparesNumbersDatesAddressesAndText) {
  struct Case {
    const char* a;
    const char* b;
    int order;
  } cases[] = {
      {"9", "10", -1},
      {"", "3", -1},
      {"00023", "23", 0},
      {"12/31/2023", "01/01/2024", -1},
      {"05/06/2024", "06/05/2024", 1},  // year, then the middle pair, then the first
      {"10.0.0.2", "10.0.0.10", -1},
      {"192.168.1.1", "10.0.0.1", 1},
      {"Alpha", "Beta", -1},
      {"Beta", "Beta", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
    // SCOPED_TRACE puts the failing pair into the message, since every case shares this one check.
    EXPECT_EQ(CompareCells(c.a, c.b), c.order);
  }
}

TEST(DiscoveryListSort, ColumnSpecAndInfoTip) {
  auto columns = ParseColumnSpec(kSelectColumns);
  ASSERT_EQ(columns.size(), 4u);
  EXPECT_EQ(columns[1], (std::pair<std::string, int>{"Name", 150}));
  // Four ';'-separated pieces, one empty and one whose width is not a number, give three columns.
  EXPECT_EQ(ParseColumnSpec("A;B,x;;C,20").size(), 3u);
  DeviceRecord record;
  record[Field::IpAddress] = "10.0.0.2";
  record[Field::MacAddress] = "02-4F-56-00-00-02";
  // Fields missing from the record still appear with an empty value, in this fixed order, joined
  // by newlines with none after the last.
  EXPECT_EQ(InfoTip(record),
            "IP Address: 10.0.0.2\nName: \nModel Name: \nLocation: \nMAC Address: 02-4F-56-00-00-02\nPart Number: "
            "\nVersion: ");
}

TEST(DiscoveryListSort, ColumnLayoutReadsBackAndRefusesForeignValues) {
  ColumnLayout layout{{100, 150, 110, 100}, {1, 0, 2, 3}};
  std::string text = EncodeColumnLayout(layout);
  EXPECT_EQ(text.substr(0, 16), "0400000064000000");
  EXPECT_EQ(DecodeColumnLayout(text, 4), layout);
  // The column count is checked too: text saved for four columns is refused when three are asked
  // for.
  EXPECT_FALSE(DecodeColumnLayout(text, 3)) << "another list's columns";
  EXPECT_FALSE(DecodeColumnLayout(text.substr(1), 4));
  EXPECT_FALSE(DecodeColumnLayout(EncodeColumnLayout({{1, 2, 3, 4}, {0, 0, 2, 3}}), 4)) << "a position twice";
  EXPECT_FALSE(DecodeColumnLayout(EncodeColumnLayout({{1, -2, 3, 4}, {0, 1, 2, 3}}), 4));
  EXPECT_FALSE(DecodeColumnLayout(std::string(72, 'z'), 4));
}

}  // namespace
}  // namespace lintrova::discovery
