// Asking before Clear All or Exit throws away traffic that was neither
// logged nor saved, and "Don't ask again".
#include "app/unsaved_capture.h"

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

namespace lintrova {
namespace {

// Answers as queued and ticks "Don't ask again" when told to.
class TickingPrompt final : public UserPrompt {
 public:
  PromptAnswer answer = PromptAnswer::Yes;
  bool tick = false;
  std::vector<PromptMessage> shown;
  PromptAnswer Show(const PromptMessage& message) override {
    shown.push_back(message);
    if (message.checkBoxChecked) *message.checkBoxChecked = tick;
    return answer;
  }
};

RecordPtr Record(const char* data) {
  return std::make_shared<const TrafficRecord>(TrafficRecord{"", Side::Response, data});
}

TEST(UnsavedCapture, AsksOnlyForTrafficNeitherLoggedNorSaved) {
  testing::TempDir dir;
  ProfileStore profile(dir / "p.conf");
  UnsavedCapture unsaved;
  const RecordPtr first = Record("PWR=ON"), second = Record("INPUT=3");
  EXPECT_FALSE(unsaved.MustAsk(nullptr, false, profile)) << "empty panes";
  EXPECT_TRUE(unsaved.MustAsk(first, false, profile));
  EXPECT_FALSE(unsaved.MustAsk(first, true, profile)) << "logging keeps it";
  unsaved.Kept(first);
  EXPECT_FALSE(unsaved.MustAsk(first, false, profile)) << "saved";
  EXPECT_TRUE(unsaved.MustAsk(second, false, profile)) << "traffic after the save";
  // An equal record that arrived later is still new traffic.
  EXPECT_TRUE(unsaved.MustAsk(Record("PWR=ON"), false, profile));
}

TEST(UnsavedCapture, TheAnswerDecidesAndDontAskAgainIsStored) {
  testing::TempDir dir;
  ProfileStore profile(dir / "p.conf");
  UnsavedCapture unsaved;
  TickingPrompt prompt;
  const RecordPtr record = Record("x");
  prompt.answer = PromptAnswer::No;
  EXPECT_FALSE(unsaved.Confirm(DiscardReason::ClearAll, record, false, profile, prompt));
  ASSERT_EQ(prompt.shown.size(), 1u);
  EXPECT_NE(prompt.shown[0].text.find("Clear it anyway?"), std::string::npos);
  EXPECT_EQ(prompt.shown[0].checkBoxText, "Don't ask again");
  EXPECT_EQ(prompt.shown[0].buttons, PromptButtons::YesNo);
  prompt.answer = PromptAnswer::Yes;
  prompt.tick = true;
  EXPECT_TRUE(unsaved.Confirm(DiscardReason::Exit, record, false, profile, prompt));
  EXPECT_NE(prompt.shown[1].text.find("Exit"), std::string::npos);
  EXPECT_EQ(profile.GetProfileInt("Settings", kAskBeforeDiscardingKey, 1), 0);
  // Not asked again.
  prompt.answer = PromptAnswer::No;
  EXPECT_TRUE(unsaved.Confirm(DiscardReason::ClearAll, record, false, profile, prompt));
  EXPECT_EQ(prompt.shown.size(), 2u);
}

}  // namespace
}  // namespace lintrova
