// The list logic behind the control's dialogs: the names a filter list
// offers and which come ticked, and the chosen rows as the query result.
#include <gtest/gtest.h>

#include "discovery/dialog_choices.h"

namespace lintrova::discovery {
namespace {

DeviceList ThreeDevices() {
  DeviceList list;
  const char* rows[][4] = {{"10.0.0.2", "02-4F-56-00-00-02", "OV-2000", "Hall"},
                           {"10.0.0.2", "02-4F-56-00-00-09", "OV-200", ""},
                           {"10.0.0.3", "02-4F-56-00-00-03", "OV-2000", "Stage"}};
  for (const auto& row : rows) {
    DeviceRecord record;
    record[Field::IpAddress] = row[0];
    record[Field::MacAddress] = row[1];
    record[Field::ModelName] = row[2];
    record[Field::Location] = row[3];
    list.Records().push_back(record);
  }
  return list;
}

TEST(DiscoveryDialogChoices, FilterNamesAndRememberedTicks) {
  DeviceList list = ThreeDevices();
  EXPECT_EQ(DistinctValues(list, Field::ModelName), (std::vector<std::string>{"OV-2000", "OV-200"}));
  EXPECT_EQ(DistinctValues(list, Field::Location), (std::vector<std::string>{"Hall", "Stage"}));
  EXPECT_TRUE(DistinctValues(DeviceList(), Field::Location).empty());
  EXPECT_EQ(JoinNames({"OV-2000", "OV-200"}), "OV-2000,OV-200");
  EXPECT_TRUE(WasChosen("OV-200", "OV-2000, OV-200"));
  // A name that is only part of a longer chosen name was not chosen.
  EXPECT_FALSE(WasChosen("OV-200", "OV-2000"));
  EXPECT_FALSE(WasChosen("Hall", ""));
}

TEST(DiscoveryDialogChoices, ChosenRowsMatchAddressAndMac) {
  DeviceList list = ThreeDevices();
  list.IncludeAll();
  IncludeChosen(list, {{"10.0.0.2", "02-4F-56-00-00-09"}});
  EXPECT_FALSE(list.Records()[0].included) << "same address, other MAC";
  EXPECT_TRUE(list.Records()[1].included);
  EXPECT_FALSE(list.Records()[2].included);
  std::string text = list.ResultText();
  EXPECT_NE(text.find("mac_address=\"02-4F-56-00-00-09\""), std::string::npos) << text;
  EXPECT_EQ(text.find("02-4F-56-00-00-02"), std::string::npos) << text;
}

}  // namespace
}  // namespace lintrova::discovery
