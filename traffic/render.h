// CLintrovaUtil: turns raw traffic bytes into pane text. Three user rules act
// on every chunk, always in this order: the character mapping of each byte
// class (show, show as a hexadecimal group, show by control-character name,
// hide), the user-defined line break (a byte pattern, or a fixed number of
// bytes in the response hexadecimal pane) and the string filters.
//
// The object reads the mapping and break settings from the Settings it is
// given on every call, so a confirmed dialog takes effect at the next chunk.
// It keeps two pieces of state: the two break counters, which carry a
// fixed-count break across chunks. It is not thread-safe: the document calls
// it only while holding its own lock.
//
// Rendering is table-driven (one precomputed text per byte value, rebuilt
// only when the mapping changes), because every byte of traffic passes here.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "settings/settings.h"
#include "traffic/filter_matcher.h"

namespace lintrova {

// Mapping values of the three byte classes.
enum CharMapping : int {
  kMapNormal = 0,
  kMapHexadecimal = 1,
  kMapTranslated = 2,  // low class only
  kMapHidden = 3,
};

// The form in which string filters are rendered and removed.
enum class FilterForm { Text, Hexadecimal };

// "[NUL]" .. "[US]" for the bytes 0x00 to 0x1F.
std::string_view TranslatedName(unsigned char byte);

// The pattern in the %NN notation as it appears in rendered text: its last
// complete "%NN" code as "[NN]", preceded by the code before it, if any.
// "%0D%0A" gives "[0D][0A]", "%1B%5B%30" gives "[5B][30]"; digits are taken
// in upper case, as the hexadecimal groups are written; no code gives "".
std::string BuildBreakPattern(std::string_view userBreakChar);

// The first occurrence of `pattern` in `text` at or after `from`, or npos;
// fast on hexadecimal text too.
size_t FindPattern(std::string_view text, std::string_view pattern, size_t from = 0);

// Every occurrence of `pattern` in `text` replaced by `replacement`, left to
// right, without overlap. An empty pattern changes nothing.
std::string ReplaceAll(std::string_view text, std::string_view pattern, std::string_view replacement);
// The same in place; false (and `text` untouched) when nothing was found.
bool ReplaceAllInPlace(std::string& text, std::string_view pattern, std::string_view replacement);

class CLintrovaUtil {
 public:
  explicit CLintrovaUtil(const Settings& settings);

  // Rebuilds the rendered break pattern from "UserBreakChar"; called when the
  // settings are loaded and whenever the view options are confirmed.
  void RefreshBreakPattern();
  const std::string& BreakPattern() const { return breakPattern_; }

  std::string RenderByte(unsigned char byte);
  // Mapping, then the pattern break.
  std::string RenderText(std::string_view data);
  // Hexadecimal groups with the user line break (fixed count or pattern);
  // the count carries over from chunk to chunk.
  std::string RenderHexWithBreaks(std::string_view data);
  // The same with "<BR>\n" as the break and a counter of its own.
  std::string RenderHexHtml(std::string_view data);
  // "[0D][0A]...": hexadecimal groups, no separators, no breaks.
  static std::string FormatHexBytes(std::string_view data);
  // Appends the groups to `out` (the fast path of the callers that build
  // longer texts).
  static void AppendHexBytes(std::string& out, std::string_view data);

  // The counter of hexadecimal groups since the last inserted break.
  void ResetBreakCounter() { breakCount_ = 0; }
  void ResetHtmlBreakCounter() { htmlBreakCount_ = 0; }
  int CountBreakGroup() { return ++breakCount_; }
  int BreakCount() const { return breakCount_; }

  // Removes what each active filter renders to, in list order. Filters are
  // rendered without touching the break counter, so filtering never moves a
  // line break. The rendered filters are kept until a setting they depend
  // on changes.
  std::string ApplyStringFilters(std::string text, FilterForm form);
  // True when at least one filter entry can match.
  bool HasActiveFilters() const;
  // FormatHexBytes of the chunk with the filters applied in hexadecimal form,
  // computed on the bytes: hexadecimal groups can only match whole groups,
  // so removing a filter's groups from the text is removing its bytes from
  // the chunk, at a quarter of the cost. Only valid while no user line break
  // is interpreted (the hexadecimal panes then show the plain groups).
  std::string FormatHexBytesFiltered(std::string_view data);

  // True when the view type's check mark shows: hexadecimal view, or all
  // three classes shown as hexadecimal.
  static bool IsHexView(const Settings& settings);
  // The Hexadecimal command: ASCII (all classes normal, view type 0) and HEX
  // (all classes hexadecimal, view type 1) in turn.
  static void ToggleViewType(Settings& settings);

 private:
  struct ByteText {
    std::array<char, 7> text{};
    std::uint8_t length = 0;
  };
  void RefreshByteTable();
  void AppendMapped(std::string& out, std::string_view data);
  std::string RenderHex(std::string_view data, int& counter, std::string_view lineBreak);
  bool PatternBreakActive() const;
  bool CountBreakActive() const;
  // What the rendered filters depend on.
  struct FilterKey {
    std::array<int, 3> mapping{-1, -1, -1};
    bool patternBreak = false;
    std::string breakPattern;
    std::array<std::string, kStringFilterCount> bytes;  // "" for entries that never match
  };
  bool FilterKeyCurrent() const;
  void RefreshFilters();

  const Settings& settings_;
  std::string breakPattern_;
  int breakCount_ = 0;
  int htmlBreakCount_ = 0;
  std::array<ByteText, 256> byteTable_{};
  std::array<int, 3> tableMapping_{-1, -1, -1};  // the mapping byteTable_ was built for
  FilterKey filterKey_;
  bool filtersBuilt_ = false;
  FilterMatcher textFilters_, hexFilters_, byteFilters_;
};

}  // namespace lintrova
