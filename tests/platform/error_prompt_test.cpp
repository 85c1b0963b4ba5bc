// The one error value and how the front ends show it: the made text when
// there is no stored one, the stored text unchanged when there is, the
// severity's icon, and the console's one-line form.
#include "platform/error_prompt.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <sstream>
#include <string>

namespace lintrova {
namespace {

TEST(ErrorPrompt, TextsIconsAndTheConsoleLine) {
  const SystemError system{"/data/site.log", ENOSPC, "write", {}};
  SystemError stored = StoredMessage(42, "/data/site.bin\n\ndoes NOT exist.\n\nPlease try again",
                                     ErrorSeverity::Warning, "/data/site.bin");
  const SystemError note = StoredMessage(0, "Lines were left out.", ErrorSeverity::Information);
  struct Case {
    SystemError error;
    std::string text;
    PromptIcon icon;
    int stringId;
    std::string consoleLine;
  } cases[] = {
      {system, "Cannot write /data/site.log: No space left on device", PromptIcon::Error, 0,
       "lintrova-cli: Cannot write /data/site.log: No space left on device\n"},
      {stored, "/data/site.bin\n\ndoes NOT exist.\n\nPlease try again", PromptIcon::Warning, 42,
       "lintrova-cli: /data/site.bin does NOT exist. Please try again\n"},
      {note, "Lines were left out.", PromptIcon::Information, 0, "lintrova-cli: Lines were left out.\n"},
  };
  for (const Case& c : cases) {
    const PromptMessage shown = ToPrompt(c.error);
    EXPECT_EQ(shown.text, c.text);
    EXPECT_EQ(shown.icon, c.icon) << c.text;
    EXPECT_EQ(shown.stringId, c.stringId) << c.text;
    EXPECT_EQ(shown.buttons, PromptButtons::Ok) << c.text;
    std::ostringstream console;
    ConsolePrompt prompt(console, false, "lintrova-cli:");
    ShowErrors(prompt, {c.error});
    EXPECT_EQ(console.str(), c.consoleLine);
  }
  // The stored text does not hide the cause.
  stored.error = ENOENT;
  EXPECT_EQ(stored.Reason(), "No such file or directory");
}

TEST(ErrorPrompt, ResultHoldsTheValueOrTheErrorAndTheNotesEitherWay) {
  Result<int> good = 7;
  good.warnings.push_back(StoredMessage(0, "note", ErrorSeverity::Information));
  ASSERT_TRUE(good);
  EXPECT_EQ(*good, 7);
  EXPECT_EQ(good.warnings.size(), 1u);
  const Result<int> bad = SystemError{"/x", EACCES, "open", {}};
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().Message(), "Cannot open /x: Permission denied");
}

}  // namespace
}  // namespace lintrova
