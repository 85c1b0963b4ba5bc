// The View Options dialog's logic: opening, enabling, the radios' side
// effects, "Default Settings", the checks of OK (61457, 61458, with the
// field to focus) and what OK stores.
#include "traffic/view_options_model.h"

#include <gtest/gtest.h>

#include "settings/settings_table.h"
#include "tests/support/temp_dir.h"

namespace lintrova {
namespace {

using testing::TempDir;

// Each test gets a fresh temporary directory, a profile store whose file exists only once
// something writes it, and default Settings that the model changes in place.
class ViewOptionsModelTest : public ::testing::Test {
 protected:
  TempDir dir;
  ProfileStore store{dir / "p.conf"};
  Settings settings;
};

TEST_F(ViewOptionsModelTest, OpeningFollowsTheSettingsAndTheLayout) {
  // viewType 1 opens the model on View Hex, and userLineBreak 0 selects the count radio, which is
  // why the count field is enabled and the pattern field is not.
  settings.viewType = 1;
  settings.userLineBreak = 0;
  ViewOptionsModel hex(settings, false, false);
  EXPECT_TRUE(hex.viewHex);
  EXPECT_TRUE(hex.LineBreakGroupEnabled());
  EXPECT_TRUE(hex.CountFieldEnabled());
  EXPECT_FALSE(hex.PatternFieldEnabled());

  // With the second flag set, the hex radio and the line-break group are disabled and
  // ChooseViewHex(true) is ignored, so viewHex stays false although the settings ask for hex.
  ViewOptionsModel fourViews(settings, true, false);
  EXPECT_FALSE(fourViews.viewHex) << "4 Views shows View ASCII";
  EXPECT_FALSE(fourViews.HexRadioEnabled());
  EXPECT_FALSE(fourViews.LineBreakGroupEnabled());
  fourViews.ChooseViewHex(true);
  EXPECT_FALSE(fourViews.viewHex);

  // The third flag on its own disables the colour swatches.
  ViewOptionsModel noColour(settings, false, true);
  EXPECT_FALSE(noColour.ColourSwatchesEnabled());
}

// Changing radios refills the partner field: choosing count after the pattern was cleared puts
// "%0D%0A" back, and choosing pattern checks the count text, so 31 reverts to 8 while the boundary
// value 30 is kept.
TEST_F(ViewOptionsModelTest, RadiosFillTheirPartners) {
  ViewOptionsModel m(settings, false, false);
  m.ChooseViewHex(true);
  m.pattern.clear();
  m.ChooseCountRadio();
  EXPECT_EQ(m.pattern, "%0D%0A");
  EXPECT_TRUE(m.CountFieldEnabled());
  m.countText = "31";
  m.ChoosePatternRadio();
  EXPECT_EQ(m.countText, "8") << "a count outside 1..30 resets to 8";
  m.countText = "30";
  m.ChoosePatternRadio();
  EXPECT_EQ(m.countText, "30");
}

// Each case sets both texts directly and calls Ok, which returns a refusal with the field to
// focus, the message's string id and a warning icon. Counts 0, 513 and "x" fail. Patterns fail
// without a leading percent sign, with three digits after it, with a non-hex digit, or with bare
// text before the first percent sign.
TEST_F(ViewOptionsModelTest, RefusalsComeInOrderWithTheirField) {
  struct Case {
    const char* count;
    const char* pattern;
    ViewOptionsModel::Field field;
    int id;
  };
  const Case cases[] = {
      {"0", "%0D%0A", ViewOptionsModel::Field::BreakCount, 61457},
      {"513", "%0D%0A", ViewOptionsModel::Field::BreakCount, 61457},
      {"x", "%0D%0A", ViewOptionsModel::Field::BreakCount, 61457},
      {"0", "0D0A", ViewOptionsModel::Field::BreakCount, 61457},  // the count is checked first
      {"8", "0D0A", ViewOptionsModel::Field::BreakPattern, 61458},
      {"8", "%123", ViewOptionsModel::Field::BreakPattern, 61458},
      {"8", "%0G", ViewOptionsModel::Field::BreakPattern, 61458},
      {"8", "AB%0D", ViewOptionsModel::Field::BreakPattern, 61458},
  };
  for (const Case& c : cases) {
    ViewOptionsModel m(settings, false, false);
    m.countText = c.count;
    m.pattern = c.pattern;
    const auto refusal = m.Ok(store);
    ASSERT_TRUE(refusal) << c.count << " " << c.pattern;
    EXPECT_EQ(refusal->field, c.field) << c.count << " " << c.pattern;
    EXPECT_EQ(refusal->message.stringId, c.id);
    EXPECT_EQ(refusal->message.icon, PromptIcon::Warning);
  }
  // Every case was refused, so the profile file must still be absent: Ok writes the store only
  // after both checks pass.
  EXPECT_FALSE(std::filesystem::exists(dir / "p.conf")) << "a refused OK writes nothing";
}

// The rejected pattern is quoted word for word inside the message text.
TEST_F(ViewOptionsModelTest, PatternMessageNamesThePattern) {
  ViewOptionsModel m(settings, false, false);
  m.pattern = "0D0A";
  const auto refusal = m.Ok(store);
  ASSERT_TRUE(refusal);
  EXPECT_EQ(refusal->message.text,
            "'0D0A' is not a valid hexadecimal number.\n\nPlease enter a valid hexadecimal number (ie: %1F)\t\nand "
            "try again.");
}

// Counts at both ends of 1..512, an empty pattern, lower-case hex and sequences of several bytes
// are all accepted, and on success Ok returns an empty optional.
TEST_F(ViewOptionsModelTest, AcceptedValues) {
  for (const char* count : {"1", "8", "512"}) {
    for (const char* pattern : {"", "%0d%0a", "%1B%5B%30", "%0A"}) {
      ViewOptionsModel m(settings, false, false);
      m.countText = count;
      m.pattern = pattern;
      EXPECT_FALSE(m.Ok(store)) << count << " " << pattern;
    }
  }
}

// Ok copies the model into the Settings object and writes the profile store; choosing hex sets
// viewType and all three character-map classes to 1.
TEST_F(ViewOptionsModelTest, OkStoresEverything) {
  ViewOptionsModel m(settings, false, false);
  m.ChooseViewHex(true);
  m.crToCrLf = true;
  m.ChooseCountRadio();
  m.pattern = "%0d";
  m.countText = "16";
  m.lineBreakCheck = true;
  m.sendColour = 0x00FF00;
  m.recvColour = 0x0000FF;
  m.loadLastSession = true;
  m.timestampChunks = true;
  PaneFont font;
  font.face = "DejaVu Sans Mono";
  font.height = 11;
  m.TakeFont(font);
  ASSERT_FALSE(m.Ok(store));

  EXPECT_EQ(settings.viewType, 1);
  EXPECT_EQ(settings.lowCharMap, 1);
  EXPECT_EQ(settings.stdCharMap, 1);
  EXPECT_EQ(settings.highCharMap, 1);
  EXPECT_TRUE(settings.crToCrLf);
  EXPECT_EQ(settings.userLineBreak, 0);
  EXPECT_EQ(settings.userBreakChar, "%0D") << "stored upper-cased";
  EXPECT_EQ(settings.userBreakByte, 16);
  EXPECT_TRUE(settings.lineBreakCharMap);
  EXPECT_EQ(settings.sendColor, 0x00FF00);
  EXPECT_EQ(settings.recvColor, 0x0000FF);
  EXPECT_TRUE(settings.loadLastSession);
  EXPECT_TRUE(settings.timestampResponseChunks);
  EXPECT_EQ(settings.font.face, "DejaVu Sans Mono");

  // The store keeps booleans as 1 or 0 and the pattern in the upper-cased form that the in-memory
  // settings hold.
  EXPECT_EQ(GetSetting(store, settings::CarRtnLnFeed), 1);
  EXPECT_EQ(GetSetting(store, settings::UserLineBreak), 0);
  EXPECT_EQ(GetSetting(store, settings::UserBreakChar), "%0D");
  EXPECT_EQ(GetSetting(store, settings::UserBreakByte), 16);
  EXPECT_EQ(GetSetting(store, settings::LineBreakCharMap), 1);
  EXPECT_EQ(GetSetting(store, settings::LintrovaFont), "DejaVu Sans Mono");
  EXPECT_EQ(GetSetting(store, settings::DataFontHeight), 11);
}

// An empty pattern passes the check, but what gets stored is the default break text, not an empty
// string.
TEST_F(ViewOptionsModelTest, EmptyPatternStoresTheDefault) {
  ViewOptionsModel m(settings, false, false);
  m.pattern.clear();
  ASSERT_FALSE(m.Ok(store));
  EXPECT_EQ(GetSetting(store, settings::UserBreakChar), "%0D%0A");
}

// Settings and model both start from non-default values, so each expectation below shows a reset
// and not a default that was never changed.
TEST_F(ViewOptionsModelTest, DefaultSettings) {
  settings.lowCharMap = 2;
  settings.stdCharMap = settings.highCharMap = 1;
  settings.lineBreakCharMap = true;
  settings.sendColor = 1;
  ViewOptionsModel m(settings, false, false);
  m.ChooseViewHex(true);
  m.crToCrLf = m.loadLastSession = m.timestampChunks = m.lineBreakCheck = true;
  m.ChooseCountRadio();
  m.countText = "99";
  m.RestoreDefaults();
  EXPECT_FALSE(m.viewHex);
  EXPECT_EQ(m.recvColour, 16711680);
  EXPECT_EQ(m.sendColour, 255);
  EXPECT_EQ(m.FontTypeText(), "Terminal");
  EXPECT_EQ(m.FontSizeText(), "9");
  EXPECT_TRUE(m.breakOnPattern);
  EXPECT_EQ(m.pattern, "%0D%0A");
  EXPECT_EQ(m.countText, "8");
  EXPECT_FALSE(m.lineBreakCheck || m.crToCrLf || m.loadLastSession || m.timestampChunks);
  EXPECT_FALSE(m.LineBreakGroupEnabled());
  // The character mapping is cleared at once, before OK.
  EXPECT_EQ(settings.lowCharMap + settings.stdCharMap + settings.highCharMap, 0);
  EXPECT_FALSE(settings.lineBreakCharMap);
  EXPECT_EQ(settings.sendColor, 1) << "colours wait for OK";
}

// SetLineBreakCheck returns whether it wrote the settings at once: it sets lineBreakCharMap
// immediately only when all three character-map classes are 1, and otherwise the change waits for
// OK.
TEST_F(ViewOptionsModelTest, LineBreakBoxActsAtOnceOnlyWhenAllClassesAreHex) {
  ViewOptionsModel normal(settings, false, false);
  EXPECT_FALSE(normal.SetLineBreakCheck(true));
  EXPECT_FALSE(settings.lineBreakCharMap);
  settings.lowCharMap = settings.stdCharMap = settings.highCharMap = 1;
  ViewOptionsModel hex(settings, false, false);
  EXPECT_TRUE(hex.SetLineBreakCheck(true));
  EXPECT_TRUE(settings.lineBreakCharMap);
}

}  // namespace
}  // namespace lintrova
