// Queries, edits, the result text and the files of the device list.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "discovery/device_list.h"
#include "persistence/xml/mem_xml_element.h"

namespace lintrova::discovery {
namespace {

// AddDevice takes address, MAC, telnet port, password, part number, model, name, location and
// GuiName in that order; the second device has a password, a name with a comma and a GuiName with
// a comma, and the first and third share location and model.
DeviceList ThreeDevices() {
  DeviceList list;
  list.AddDevice("10.0.0.2", "02-4F-56-00-00-02", "23", "", "60-1", "OV-2000", "a", "Hall", "");
  list.AddDevice("10.0.0.10", "02-4F-56-00-00-0A", "23", "pw", "60-1", "OV-3000", "b, c", "Stage", "Left, rear");
  list.AddDevice("10.0.1.1", "02-4F-56-00-01-01", "2323", "", "60-2", "OV-2000", "d", "Hall", "");
  return list;
}

// Addresses of the records marked included, in list order, which is the order the query tests
// compare against.
std::vector<std::string> IncludedAddresses(const DeviceList& list) {
  std::vector<std::string> out;
  for (const auto& record : list.Records()) {
    if (record.included) out.push_back(record[Field::IpAddress]);
  }
  return out;
}

TEST(DeviceListQuery, RangeComparesNumerically) {
  auto list = ThreeDevices();
  list.IncludeRange("10.0.0.2", "", true);
  EXPECT_EQ(IncludedAddresses(list), (std::vector<std::string>{"10.0.0.2", "10.0.0.10", "10.0.1.1"}));
  list.IncludeRange("10.0.0.3", "10.0.0.255", true);
  EXPECT_EQ(IncludedAddresses(list), (std::vector<std::string>{"10.0.0.10"}));
}

TEST(DeviceListQuery, OverwriteOffAppendsMatches) {
  auto list = ThreeDevices();
  list.IncludeModels("OV-3000", true);
  EXPECT_EQ(IncludedAddresses(list), (std::vector<std::string>{"10.0.0.10"}));
  list.IncludeLocations("Hall", false);
  EXPECT_EQ(IncludedAddresses(list), (std::vector<std::string>{"10.0.0.2", "10.0.0.10", "10.0.1.1"}));
  list.IncludeFiltered("", "10.0.0.255", "Hall, Nowhere", "OV-2000", true);
  EXPECT_EQ(IncludedAddresses(list), (std::vector<std::string>{"10.0.0.2"}));
}

// An empty list still gives the XML declaration and a self-closed devices element; has_password
// comes out "no" because the password argument was empty, and version stays empty since AddDevice
// takes none.
TEST(DeviceListQuery, ResultTextHasElevenAttributesInOrder) {
  DeviceList list;
  EXPECT_EQ(list.ResultText(), "<?xml version=\"1.0\"?>\n<devices/>");
  list.AddDevice("10.0.0.2", "02-4F-56-00-00-02", "23", "", "60-1", "OV-2000", "a", "Hall", "");
  std::string text = list.ResultText();
  EXPECT_NE(text.find("<device_reference ip_address=\"10.0.0.2\" part_num=\"60-1\" version=\"\" name=\"a\" "
                      "mac_address=\"02-4F-56-00-00-02\" telnet_port=\"23\" has_password=\"no\" password=\"\" "
                      "model_name=\"OV-2000\" location=\"Hall\" GuiName=\"\"/>"),
            std::string::npos)
      << text;
}

// An empty address makes AddDevice fail; a known MAC updates that record in place, so the count
// stays three and has_password follows the new password. AssignLocation for an unknown pair
// appends a record, and DeleteDevice answers true even when no MAC matches.
TEST(DeviceListEdit, AddFindsByMacThenAddressAndDeleteRemovesFirst) {
  auto list = ThreeDevices();
  EXPECT_FALSE(list.AddDevice("", "02-4F-56-99-99-99", "1", "", "", "", "", "", ""));
  EXPECT_TRUE(list.AddDevice("1.2.3.4", "02-4F-56-00-00-02", "99", "secret", "", "", "", "", ""));
  EXPECT_EQ(list.Records().size(), 3u);
  EXPECT_EQ(list.Records()[0][Field::TelnetPort], "99");
  EXPECT_EQ(list.Records()[0][Field::HasPassword], "yes");
  list.AssignLocation("10.9.9.9", "02-4F-56-09-09-09", "Roof");
  ASSERT_EQ(list.Records().size(), 4u);
  EXPECT_EQ(list.Records()[3][Field::Location], "Roof");
  EXPECT_TRUE(list.DeleteDevice("02-4F-56-00-00-0A"));
  EXPECT_TRUE(list.DeleteDevice("not there"));
  EXPECT_EQ(list.Records().size(), 3u);
  EXPECT_EQ(list.Records()[1][Field::IpAddress], "10.0.1.1");
}

TEST(DeviceListEdit, AddWithKnownAddressAndNewMacUpdatesThatRecord) {
  auto list = ThreeDevices();
  // A replaced interface keeps its address; its record is the one found.
  EXPECT_TRUE(list.AddDevice("10.0.0.10", "02-4F-56-00-00-FF", "2001", "", "60-9", "OV-4000", "e", "Roof", ""));
  ASSERT_EQ(list.Records().size(), 3u) << "no second record with the same address";
  EXPECT_EQ(list.Records()[1][Field::TelnetPort], "2001");
  EXPECT_EQ(list.Records()[1][Field::ModelName], "OV-4000");
  // Found by MAC although the address is new.
  EXPECT_TRUE(list.AddDevice("10.0.0.99", "02-4F-56-00-00-02", "24", "", "", "", "", "", ""));
  ASSERT_EQ(list.Records().size(), 3u);
  EXPECT_EQ(list.Records()[0][Field::TelnetPort], "24");
  // The address's single-line answers still reach its one record.
  EXPECT_TRUE(list.Merge("10.0.0.10", ParseAnswer("4001\r\n")));
  EXPECT_EQ(list.Records()[1][Field::TelnetPort], "4001");
}

class DeviceListFiles : public testing::Test {
 protected:
  std::filesystem::path dir_ =
      std::filesystem::temp_directory_path() / ("discovery_files_" + std::to_string(::getpid()));
  void SetUp() override { std::filesystem::create_directories(dir_); }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string Path(const char* name) { return (dir_ / name).string(); }
  // Binary mode keeps the \r\n line ends exactly as they were written.
  std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
};

// Only the included record is written; header and row end in \r\n, the name "b, c" goes out
// unquoted, and only the GuiName is put in quotes.
TEST_F(DeviceListFiles, CsvQuotesOnlyGuiNameWithComma) {
  auto list = ThreeDevices();
  list.IncludeModels("OV-3000", true);
  ASSERT_TRUE(list.Export(Path("out.csv")));
  EXPECT_EQ(Read(Path("out.csv")),
            "IP Address, Telnet Port, Password, MAC Address, Name, Part #, Model Name, Location, GuiName\r\n"
            "10.0.0.10, 23, pw, 02-4F-56-00-00-0A, b, c, 60-1, OV-3000, Stage, \"Left, rear\"\r\n");
}

// The upper-case .XML extension still gives a file that Import reads back with all nine fields;
// has_password follows the password and ImportTime is set on import. A second import replaces the
// list and reads values from child elements with their spaces trimmed, and a file without devices
// returns true with loaded false.
TEST_F(DeviceListFiles, XmlRoundTripAndChildElements) {
  auto list = ThreeDevices();
  list.IncludeAll();
  ASSERT_TRUE(list.Export(Path("out.XML")));
  DeviceList back;
  bool loaded = false;
  ASSERT_TRUE(back.Import(Path("out.XML"), &loaded));
  ASSERT_TRUE(loaded);
  ASSERT_EQ(back.Records().size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    for (Field field : {Field::IpAddress, Field::TelnetPort, Field::Password, Field::MacAddress, Field::Name,
                        Field::PartNum, Field::ModelName, Field::Location, Field::GuiName}) {
      EXPECT_EQ(back.Records()[i][field], list.Records()[i][field]);
    }
  }
  EXPECT_EQ(back.Records()[1][Field::HasPassword], "yes");
  EXPECT_FALSE(back.Records()[0][Field::ImportTime].empty());

  std::ofstream(Path("children.xml")) << "<list>\n<d><ip_address> 10.1.1.1 </ip_address><telnet_port>24"
                                         "</telnet_port></d>\n</list>\n";
  ASSERT_TRUE(back.Import(Path("children.xml"), &loaded));
  ASSERT_EQ(back.Records().size(), 1u);
  EXPECT_EQ(back.Records()[0][Field::IpAddress], "10.1.1.1");
  EXPECT_EQ(back.Records()[0][Field::TelnetPort], "24");

  std::ofstream(Path("empty.xml")) << "<devices/>";
  ASSERT_TRUE(back.Import(Path("empty.xml"), &loaded));
  EXPECT_FALSE(loaded);
  EXPECT_EQ(back.Records().size(), 1u) << "an empty file leaves the list as it was";
}

TEST_F(DeviceListFiles, CsvImportByColumnNameAndMerge) {
  std::ofstream(Path("in.csv")) << "model name, ip address,telnet port\r\nOV-1, 10.0.0.5, 0023\r\n"
                                   "OV-2, 10.0.0.6,\r\nOV-3, 10.0.0.5, 24\r\n";
  DeviceList list;
  bool loaded = false;
  ASSERT_TRUE(list.Import(Path("in.csv"), &loaded));
  ASSERT_EQ(list.Records().size(), 2u);
  EXPECT_EQ(list.Records()[0][Field::ModelName], "OV-3") << "a later row for the same address updates it";
  EXPECT_EQ(list.Records()[0][Field::TelnetPort], "24");
  EXPECT_EQ(list.Records()[1][Field::IpAddress], "10.0.0.6");

  std::ofstream(Path("merge.txt")) << "IP Address,Group\n10.0.0.6,Hall\n10.0.0.7,Roof\n";
  ASSERT_TRUE(list.Merge(Path("merge.txt")));
  ASSERT_EQ(list.Records().size(), 3u);
  EXPECT_EQ(list.Records()[1][Field::Location], "Hall");
  // A file with no known column, a file whose header differs in case for Merge, a missing file and
  // an empty export path all fail without changing the three records.
  std::ofstream(Path("bad.csv")) << "nothing,known\n1,2\n";
  EXPECT_FALSE(list.Import(Path("bad.csv"), &loaded));
  EXPECT_FALSE(list.Merge(Path("in.csv"))) << "merge compares the header names case-sensitively";
  EXPECT_EQ(list.Records().size(), 3u);
  EXPECT_FALSE(list.Import(Path("missing.csv"), &loaded));
  EXPECT_FALSE(list.Export(""));
  // A FIFO nobody writes to is refused at once with what it is.
  ASSERT_EQ(::mkfifo(Path("pipe.csv").c_str(), 0600), 0);
  std::string reason;
  EXPECT_FALSE(list.Import(Path("pipe.csv"), &loaded, &reason));
  EXPECT_EQ(reason, "Cannot open " + Path("pipe.csv") + ": it is a FIFO (a named pipe), not a file");
  EXPECT_FALSE(list.Merge(Path("pipe.csv")));
}

}  // namespace
}  // namespace lintrova::discovery
