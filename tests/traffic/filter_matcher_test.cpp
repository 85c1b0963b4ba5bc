// The filter matcher gives exactly what removing each filter in turn gives,
// also when a removal joins text into an occurrence of a later filter.
#include "traffic/filter_matcher.h"

#include <gtest/gtest.h>

#include <random>

#include "traffic/render.h"

namespace lintrova {
namespace {

// The reference result: all occurrences of each pattern removed, pattern by pattern; the case with
// an empty pattern expects it to remove nothing.
std::string RemoveInTurn(std::string text, const std::vector<std::string>& patterns) {
  for (const auto& p : patterns) text = ReplaceAll(text, p, "");
  return text;
}

TEST(FilterMatcher, RemovalsThatJoinTextIntoALaterFilter) {
  struct Case {
    std::vector<std::string> patterns;
    std::string text, expected;
  };
  // Each case needs a later filter to see text joined by an earlier removal; in EERRORRROR,
  // removing ERROR at index 1 joins E and RROR into a new ERROR, which stays because one filter
  // runs once.
  const Case cases[] = {
      {{"XX", "abcd"}, "abXXcd", ""},         {{"[41]", "[0D][0A]"}, "[0D][41][0A]", ""},
      {{"[0A]", "[0D]"}, "[0D][0A][0D]", ""}, {{"b", "aXc", "ac"}, "abXbc", ""},
      {{"ERROR"}, "EERRORRROR", "ERROR"},     {{"", "x"}, "axb", "ab"},
  };
  for (const Case& c : cases) {
    FilterMatcher matcher;
    matcher.SetPatterns(c.patterns);
    std::string text = c.text;
    matcher.RemoveAll(text);
    EXPECT_EQ(text, c.expected) << c.text;
    EXPECT_EQ(text, RemoveInTurn(c.text, c.patterns)) << c.text;
  }
}

TEST(FilterMatcher, AgreesWithRemovalInTurnOnRandomText) {
  // Seed 7 makes every round repeatable; a four-character alphabet makes overlaps and joins
  // common, and about one pattern in four is empty.
  std::mt19937 random(7);
  auto word = [&](size_t maxLength, std::string_view alphabet) {
    std::string w(1 + random() % maxLength, ' ');
    for (char& c : w) c = alphabet[random() % alphabet.size()];
    return w;
  };
  for (int round = 0; round < 1500; ++round) {
    std::vector<std::string> patterns;
    for (int f = 0; f < 10; ++f) patterns.push_back(random() % 4 ? word(6, "ab[]") : std::string());
    const std::string text = word(80, "ab[]");
    FilterMatcher matcher;
    matcher.SetPatterns(patterns);
    std::string mine = text;
    matcher.RemoveAll(mine);
    ASSERT_EQ(mine, RemoveInTurn(text, patterns)) << "round " << round << " text " << text;
  }
}

}  // namespace
}  // namespace lintrova
