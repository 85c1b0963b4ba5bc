// The Character Mapping and String Filters dialogs' logic, and the ASCII
// chart's table.
#include <gtest/gtest.h>

#include "settings/settings_table.h"
#include "tests/support/temp_dir.h"
#include "traffic/character_mapping_model.h"
#include "traffic/string_filters_model.h"
#include "ui/ascii_chart.h"

namespace lintrova {
namespace {

using testing::TempDir;
using Class = CharacterMappingModel::Class;

// The line break box is enabled while any class is not 0 and disabled once all three are 0 again,
// whichever class changed last.
TEST(CharacterMappingModel, LineBreakBoxFollowsTheGroups) {
  Settings st;
  st.userLineBreak = 1;
  CharacterMappingModel m(st);
  EXPECT_FALSE(m.LineBreakCheckEnabled()) << "all normal";
  m.Choose(Class::kLow, 2);
  EXPECT_TRUE(m.LineBreakCheckEnabled());
  m.Choose(Class::kHigh, 1);
  m.Choose(Class::kLow, 0);
  EXPECT_TRUE(m.LineBreakCheckEnabled()) << "high is still hexadecimal";
  m.Choose(Class::kHigh, 0);
  EXPECT_FALSE(m.LineBreakCheckEnabled()) << "all normal again";
}

// Ok writes viewType 1 only when all three classes are 1; after low 2 and standard 3 it is 0, and
// high keeps the 1 chosen earlier.
TEST(CharacterMappingModel, DefaultAndOk) {
  Settings st;
  CharacterMappingModel m(st);
  for (Class c : {Class::kLow, Class::kStandard, Class::kHigh}) m.Choose(c, 1);
  m.lineBreakCheck = true;
  m.Ok(st);
  EXPECT_EQ(st.viewType, 1) << "all three hexadecimal";
  EXPECT_TRUE(st.lineBreakCharMap);

  m.Choose(Class::kLow, 2);
  m.Choose(Class::kStandard, 3);
  m.Ok(st);
  EXPECT_EQ(st.lowCharMap, 2);
  EXPECT_EQ(st.stdCharMap, 3);
  EXPECT_EQ(st.highCharMap, 1);
  EXPECT_EQ(st.viewType, 0);

  // RestoreDefaults puts every class at 0, which also disables the line break box.
  m.RestoreDefaults();
  EXPECT_FALSE(m.LineBreakCheckEnabled());
  m.Ok(st);
  EXPECT_EQ(st.lowCharMap + st.stdCharMap + st.highCharMap, 0);
}

// The value 2 holds only for the low class: read from the settings for the standard class, or
// chosen for the high one, it stays 0.
TEST(CharacterMappingModel, TranslationOnlyForLowCharacters) {
  Settings st;
  st.stdCharMap = 2;  // not a value the standard class knows
  CharacterMappingModel m(st);
  EXPECT_EQ(m.mapping[Class::kStandard], 0);
  m.Choose(Class::kHigh, 2);
  EXPECT_EQ(m.mapping[Class::kHigh], 0);
}

// dir is declared before store, so the folder exists when the store opens p.conf in it and
// outlives the store.
class StringFiltersModelTest : public ::testing::Test {
 protected:
  TempDir dir;
  ProfileStore store{dir / "p.conf"};
  RecordingPrompt prompt;
  Settings settings;
};

// Profile entries count from 1, so entry 3 fills rows[2] and rows[0] is written back as entry 1.
TEST_F(StringFiltersModelTest, OpensFromTheProfileAndStoresOnOk) {
  PutSetting(store, settings::StrFilter, "ERROR", 3);
  PutSetting(store, settings::StrFilterCheck, 1, 3);
  StringFiltersModel m(store);
  EXPECT_EQ(m.rows[2].text, "ERROR");
  EXPECT_TRUE(StringFiltersModel::FieldEnabled(m.rows[2]));
  EXPECT_FALSE(StringFiltersModel::FieldEnabled(m.rows[0]));

  m.rows[0] = {true, "%0D%0A"};
  // An incomplete % escape leaves the filter invalid and brings one message, while the valid rows
  // still decode, %0D%0A to CR LF.
  m.rows[1] = {true, "bad%4"};
  m.Ok(store, settings, prompt);
  EXPECT_EQ(GetSetting(store, settings::StrFilter, 1), "%0D%0A");
  EXPECT_EQ(GetSetting(store, settings::StrFilterCheck, 1), 1);
  EXPECT_EQ(settings.filters[0].bytes, "\r\n");
  EXPECT_FALSE(settings.filters[1].valid) << "an incomplete escape never matches";
  ASSERT_EQ(prompt.Messages().size(), 1u);
  EXPECT_EQ(prompt.Messages()[0].stringId, 61523);
  EXPECT_EQ(settings.filters[2].bytes, "ERROR");
}

// Edit returns no message for 64 characters; 65 are refused with a message and the row keeps its
// 64.
TEST_F(StringFiltersModelTest, SixtyFourCharacterLimit) {
  StringFiltersModel m(store);
  EXPECT_FALSE(m.Edit(0, std::string(64, 'a')));
  const auto refused = m.Edit(0, std::string(65, 'b'));
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->stringId, 61529);
  EXPECT_EQ(refused->text, "The maximum length of a command string must be 64 characters or less.");
  EXPECT_EQ(m.rows[0].text.size(), 64u);
}

TEST_F(StringFiltersModelTest, DefaultEmptiesEveryRow) {
  StringFiltersModel m(store);
  m.rows[4] = {true, "x"};
  m.RestoreDefaults();
  for (const auto& row : m.rows) {
    EXPECT_FALSE(row.checked);
    EXPECT_TRUE(row.text.empty());
  }
}

// The chart is indexed by code; 13 carries a name while the printable 65 has an empty one.
TEST(AsciiChart, EveryCodeWithItsHexAndControlNames) {
  const auto chart = AsciiChart();
  ASSERT_EQ(chart.size(), 128u);
  EXPECT_EQ(chart[0].symbol, "NUL");
  EXPECT_EQ(chart[9].symbol, "TAB");
  EXPECT_EQ(chart[13].hex, "0D");
  EXPECT_EQ(chart[13].name, "Carriage Return");
  EXPECT_EQ(chart[27].escape, "%1B");
  EXPECT_EQ(chart[32].symbol, "SP");
  EXPECT_EQ(chart[65].symbol, "A");
  EXPECT_TRUE(chart[65].name.empty());
  EXPECT_EQ(chart[127].symbol, "DEL");
  for (int code = 0; code < 128; ++code) EXPECT_EQ(chart[code].code, code);
}

}  // namespace
}  // namespace lintrova
