// The discovery control loaded with dlopen as the host loads it, driven
// through the C entry point by dispatch id; and its registration.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/component_host.h"

namespace lintrova {
namespace {

// Each test loads the manager library afresh through CreateComponentFrom; dir_ holds the test's
// files under a name carrying the process id, so runs in separate processes don't share it, and
// TearDown removes it.
class DiscoveryComponent : public testing::Test {
 protected:
  std::filesystem::path dir_ =
      std::filesystem::temp_directory_path() / ("discovery_component_" + std::to_string(::getpid()));
  void SetUp() override {
    std::filesystem::create_directories(dir_);
    // No request may leave loopback, and none is expected to be answered.
    setenv("LINTROVA_DISCOVERY_BROADCAST", "127.255.255.255", 1);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  // Returns null when the library or program id fails, with the reason written into the test
  // failure; callers ASSERT on the result before using it.
  std::unique_ptr<ComponentObject> Create(const char* programId) {
    std::string reason;
    auto object = CreateComponentFrom(OVALIS_MANAGER_LIBRARY, programId, &reason);
    EXPECT_TRUE(object) << reason;
    return object;
  }
  // Invokes one method by dispatch id and returns its value, or an empty string when there is
  // none; on a failed status the returned value, if any, is printed with the method id.
  std::string Call(ComponentObject& object, int id, const std::vector<std::string>& arguments) {
    auto result = object.Invoke(id, arguments);
    EXPECT_TRUE(result.Ok()) << "method " << id << ": " << result.value.value_or("");
    return result.value.value_or("");
  }
};

// Dispatch ids as used here: 9 imports the CSV file and 10 exports, 4 queries an address range, 5
// a model, 6 and 15 a location, 13 adds and 14 deletes a device; successful edits answer "1".
TEST_F(DiscoveryComponent, MethodsByDispatchIdOnAnImportedList) {
  auto v2 = Create("OVALISMANAGER.OvalisManagerV2Ctrl.1");
  ASSERT_TRUE(v2);
  std::string csv = (dir_ / "list.csv").string();
  std::ofstream(csv) << "IP Address, Telnet Port, MAC Address, Model Name\n10.0.0.2, 23, 02-4F-56-00-00-02, A\n"
                        "10.0.0.10, 24, 02-4F-56-00-00-0A, B\n10.0.1.1, 25, 02-4F-56-00-01-01, A\n";
  EXPECT_EQ(Call(*v2, 9, {csv}), "1");
  // Numeric comparison: .10 lies above .2.
  std::string range = Call(*v2, 4, {"10.0.0.2", ""});
  EXPECT_NE(range.find("10.0.0.10"), std::string::npos);
  // With both range bounds empty the answer is the empty string, not the empty devices document
  // that 15 returns after the last device is deleted.
  EXPECT_EQ(Call(*v2, 4, {"", ""}), "");
  // Overwrite is on: the second query replaces the first.
  Call(*v2, 5, {"B"});
  EXPECT_EQ(Call(*v2, 5, {"A"}).find("10.0.0.10"), std::string::npos);
  // Group and location are one field: 3 and 17, 6 and 15 do the same.
  EXPECT_EQ(Call(*v2, 13, {"10.0.0.9", "02-4F-56-00-00-09", "23", "pw", "60-1", "C", "host", "Hall", "Left, rear"}),
            "1");
  std::string hall = Call(*v2, 6, {"Hall"});
  EXPECT_EQ(hall, Call(*v2, 15, {"Hall"}));
  EXPECT_NE(hall.find("GuiName=\"Left, rear\""), std::string::npos) << hall;
  EXPECT_NE(hall.find("has_password=\"yes\""), std::string::npos);
  std::string exported = (dir_ / "out.csv").string();
  EXPECT_EQ(Call(*v2, 10, {exported}), "1");
  std::ifstream in(exported);
  std::string header, row;
  std::getline(in, header);
  std::getline(in, row);
  // The export uses its own column order, not the import header: address, port, password, MAC,
  // name, part number, model, location, GuiName; only the GuiName with a comma is quoted, and the
  // trailing \r remains because getline splits only at \n.
  EXPECT_EQ(row, "10.0.0.9, 23, pw, 02-4F-56-00-00-09, host, 60-1, C, Hall, \"Left, rear\"\r");
  EXPECT_EQ(Call(*v2, 14, {"02-4F-56-00-00-09"}), "1");
  EXPECT_EQ(Call(*v2, 15, {"Hall"}), "<?xml version=\"1.0\"?>\n<devices/>");
}

// The first version's add takes eight arguments, so nine come back as the BAD_ARGUMENT_COUNT
// status rather than a crash; id 21 is unknown to it, and 20 answers an empty string.
TEST_F(DiscoveryComponent, VersionsDifferInAddDeviceAndBadCallsAreValues) {
  auto v1 = Create("OVALISMANAGER.OvalisManagerCtrl.1");
  ASSERT_TRUE(v1);
  EXPECT_EQ(v1->Invoke(13, {"1", "2", "3", "4", "5", "6", "7", "8", "9"}).status,
            LINTROVA_COMPONENT_BAD_ARGUMENT_COUNT);
  EXPECT_EQ(Call(*v1, 13, {"10.0.0.9", "02-4F-56-00-00-09", "23", "", "", "", "", ""}), "1");
  EXPECT_EQ(v1->Invoke(21, {}).status, LINTROVA_COMPONENT_UNKNOWN_METHOD);
  EXPECT_EQ(Call(*v1, 20, {}), "") << "without a dialog presenter the dialogs answer as cancelled";
  std::string reason;
  // An unknown program id and a missing library both fail, each with a reason naming its own
  // cause.
  EXPECT_FALSE(CreateComponentFrom(OVALIS_MANAGER_LIBRARY, "OVALISMANAGER.Other.1", &reason));
  EXPECT_NE(reason.find("does not create"), std::string::npos);
  EXPECT_FALSE(CreateComponentFrom(dir_ / "missing.so", "x", &reason));
  EXPECT_NE(reason.find("Cannot load"), std::string::npos);
}

// CreateComponent looks the program id up in the profile's components section, so it fails before
// registration and again after UnregisterComponent; registering writes the program ids, the V2 one
// included, mapped to the library's absolute path, and a missing library gives
// REGISTER_LIBRARY_ERROR.
TEST_F(DiscoveryComponent, RegistrationWritesTheComponentsSection) {
  ProfileStore profile(dir_ / "profile.conf");
  std::string reason;
  EXPECT_FALSE(CreateComponent(profile, "OVALISMANAGER.OvalisManagerCtrl.1", "", &reason));
  EXPECT_EQ(RegisterComponent(profile, OVALIS_MANAGER_LIBRARY, &reason), LINTROVA_COMPONENT_REGISTER_OK) << reason;
  EXPECT_EQ(profile.GetProfileString(kComponentsSection, "OVALISMANAGER.OvalisManagerV2Ctrl.1", ""),
            std::filesystem::absolute(OVALIS_MANAGER_LIBRARY).string());
  auto object = CreateComponent(profile, "OVALISMANAGER.OvalisManagerCtrl.1", "", &reason);
  ASSERT_TRUE(object) << reason;
  EXPECT_EQ(UnregisterComponent(profile, OVALIS_MANAGER_LIBRARY, &reason), LINTROVA_COMPONENT_REGISTER_OK);
  EXPECT_FALSE(CreateComponent(profile, "OVALISMANAGER.OvalisManagerCtrl.1", "", &reason));
  EXPECT_EQ(RegisterComponent(profile, dir_ / "missing.so", &reason), LINTROVA_COMPONENT_REGISTER_LIBRARY_ERROR);
}

}  // namespace
}  // namespace lintrova
