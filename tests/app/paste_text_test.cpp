// The bytes pasted text sends.
#include "app/paste_text.h"

#include <gtest/gtest.h>

namespace lintrova {
namespace {

// Each case pairs UTF-8 input with the exact bytes expected. A refused case expects no bytes at
// all, not the characters before the refused one, and its refusal text must contain the code point
// and its position.
TEST(PasteText, LatinOneIsSentAsBytesAndBeyondIsRefused) {
  struct Case {
    std::string utf8;
    std::string bytes;  // empty: refused
    std::string named;  // in the message
  } cases[] = {
      {"PWR%0D", "PWR%0D", ""},
      {"Caf\xC3\xA9 \xC2\xB0", "Caf\xE9 \xB0", ""},
      {"PRICE=5\xE2\x82\xAC", "", "U+20AC, character 8"},
      {"\xF0\x9F\x93\xBA TV", "", "U+1F4FA, character 1"},
      {"bad \xFF byte", "", "U+FFFD, character 5"},
  };
  for (const auto& c : cases) {
    const PastedBytes pasted = PasteTextBytes(c.utf8);
    EXPECT_EQ(pasted.bytes, c.bytes) << c.utf8;
    // There is a refusal exactly when a name is expected. Positions count characters from 1:
    // "PRICE=5" is seven characters, so the next one is character 8, and "bad " puts the
    // undecodable byte at character 5.
    EXPECT_EQ(pasted.refusal.has_value(), !c.named.empty()) << c.utf8;
    if (pasted.refusal) {
      EXPECT_NE(pasted.refusal->text.find(c.named), std::string::npos) << pasted.refusal->text;
    }
  }
}

}  // namespace
}  // namespace lintrova
