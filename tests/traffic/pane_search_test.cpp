// Find in a pane, on the text a pane keeps: plain text with and without
// case, bytes in the %NN notation (control bytes as the pane keeps them,
// line ends as one "\n"), no match, and stepping through the matches with
// wrap-around at both ends.
#include <gtest/gtest.h>

#include "traffic/pane_search.h"

namespace lintrova {
namespace {

// A pane's text: a prompt, a framed binary answer, an error in two cases, a
// byte from the upper half, line ends already "\n".
const std::string kPane = "Vol40\nError E10\n\x02PWR\x03\nerror again\n\xB0 ok\nVol41";

TEST(PaneSearchTest, FindsTextAndBytes) {
  struct Case {
    const char* typed;
    bool matchCase;
    std::vector<size_t> expected;
  };
  const Case cases[] = {
      {"Vol", true, {0, 39}},
      {"error", true, {22}},
      {"error", false, {6, 22}},  // folded case
      {"ERROR", false, {6, 22}},
      {"%02PWR%03", true, {16}},           // bytes: STX ... ETX
      {"%02pwr", false, {16}},             // bytes and text mixed, folded
      {"%B0", true, {34}},                 // a byte from 0x80
      {"%b0", false, {34}},                // hexadecimal digits in either case
      {"40%0D%0AError", true, {3}},        // CR LF in the query is the pane's line end
      {"40\\r", true, {3}},                // so is the backslash escape
      {"%0A", true, {5, 15, 21, 33, 38}},  // every line end
      {"E10", true, {12}},
      {"Vol42", false, {}},  // no match
      {"", false, {}},       // nothing to look for
      {"%", true, {}},       // a lone percent sign is itself
      {"x", false, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(FindAll(kPane, MakeFindQuery(c.typed, c.matchCase)), c.expected) << c.typed;
}

TEST(PaneSearchTest, MatchesDoNotOverlapAndLongQueriesFindNothing) {
  EXPECT_EQ(FindAll("aaaa", MakeFindQuery("aa", true)), (std::vector<size_t>{0, 2}));
  EXPECT_TRUE(FindAll("ab", MakeFindQuery("abc", true)).empty());
}

TEST(PaneSearchTest, NextAndPreviousWrapAtBothEnds) {
  const std::vector<size_t> matches{4, 10, 30};
  struct Case {
    size_t from;
    size_t next, previous;
  };
  const Case cases[] = {
      {0, 0, 2},               // before the first: next is the first, previous wraps to the last
      {4, 1, 2},               // on the first
      {10, 2, 0},              // on the second
      {11, 2, 1}, {30, 0, 1},  // on the last: next wraps to the first
      {99, 0, 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NextMatch(matches, c.from), c.next) << c.from;
    EXPECT_EQ(PreviousMatch(matches, c.from), c.previous) << c.from;
  }
  EXPECT_FALSE(NextMatch({}, 0));
  EXPECT_FALSE(PreviousMatch({}, 0));
  EXPECT_EQ(MatchCountText(matches, 1, false), "2 of 3");
  EXPECT_EQ(MatchCountText(matches, std::nullopt, false), "3 matches");
  EXPECT_EQ(MatchCountText({}, std::nullopt, false), "No match");
  EXPECT_EQ(MatchCountText({}, std::nullopt, true), "");
}

}  // namespace
}  // namespace lintrova
