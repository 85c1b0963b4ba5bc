/*
 * Turns raw traffic bytes into display text: a per-byte table under the mappings of three byte
 * classes, hexadecimal "[XY]" groups, line breaks by a user pattern or every N bytes, and removal
 * of string filters. CLintrovaUtil reads the shared Settings on each call. It rebuilds its byte
 * table and filter patterns only when the settings they came from have changed. The break pattern
 * is cached, so RefreshBreakPattern has to run after userBreakChar changes.
 */
#include "traffic/render.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace lintrova {
namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

constexpr std::string_view kTranslatedNames[32] = {
    "[NUL]", "[SOH]", "[STX]", "[ETX]", "[EOT]", "[ENQ]", "[ACK]", "[BEL]", "[BS]",  "[TAB]", "[LF]",
    "[VT]",  "[FF]",  "[CR]",  "[SO]",  "[SI]",  "[DLE]", "[DC1]", "[DC2]", "[DC3]", "[DC4]", "[NAK]",
    "[SYN]", "[ETB]", "[CAN]", "[EM]",  "[SUB]", "[ESC]", "[FS]",  "[GS]",  "[RS]",  "[US]"};

// "[XY]" for every byte value, four characters each, built once.
struct HexGroupTable {
  char groups[256][4];
  constexpr HexGroupTable() : groups() {
    for (int b = 0; b < 256; ++b) {
      groups[b][0] = '[';
      groups[b][1] = kHexDigits[b >> 4];
      groups[b][2] = kHexDigits[b & 15];
      groups[b][3] = ']';
    }
  }
};
// Built at compile time, so rendering copies ready groups instead of formatting each byte.
constexpr HexGroupTable kHexGroups;

bool IsHexDigit(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

char Upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

}  // namespace

// Bytes 32 and above have no name and give an empty view.
std::string_view TranslatedName(unsigned char byte) { return byte < 32 ? kTranslatedNames[byte] : std::string_view(); }

std::string BuildBreakPattern(std::string_view userBreakChar) {
  // Collect the complete "%NN" codes; only the last two count.
  std::string last, beforeLast;
  // i + 2 < size leaves room for two digits after the '%'. Example: "%0d%0A%0D%0A" gives [0D],
  // [0A], [0D], [0A], and the last two make "[0D][0A]". With no valid code the result is empty,
  // and ReplaceAllInPlace then changes nothing.
  for (size_t i = 0; i + 2 < userBreakChar.size(); ++i) {
    if (userBreakChar[i] != '%' || !IsHexDigit(userBreakChar[i + 1]) || !IsHexDigit(userBreakChar[i + 2])) continue;
    beforeLast = std::move(last);
    last = {'[', Upper(userBreakChar[i + 1]), Upper(userBreakChar[i + 2]), ']'};
    // Skips the two digits just used; a position that fails the check advances by one.
    i += 2;
  }
  return beforeLast + last;
}

namespace {

// The first occurrence of `pattern` in `text` at or after `from`. Patterns
// of four or more characters are found by comparing their first four
// characters as one word at every position: on hexadecimal text, where every
// fourth character is the "[" that such patterns begin with, a scan for the
// first character would stop at every group.
}  // namespace

size_t FindPattern(std::string_view text, std::string_view pattern, size_t from) {
  // Patterns under four characters use the library search.
  if (pattern.size() < 4) return text.find(pattern, from);
  if (text.size() < pattern.size()) return std::string_view::npos;
  std::uint32_t head;
  // memcpy loads four bytes at any alignment; equal words mean equal first four bytes.
  std::memcpy(&head, pattern.data(), 4);
  const char* data = text.data();
  // last is the final start where the whole pattern still fits; a `from` past it gives npos.
  const size_t last = text.size() - pattern.size();
  for (size_t i = from; i <= last; ++i) {
    std::uint32_t word;
    std::memcpy(&word, data + i, 4);
    if (word == head && std::memcmp(data + i + 4, pattern.data() + 4, pattern.size() - 4) == 0) return i;
  }
  return std::string_view::npos;
}

bool ReplaceAllInPlace(std::string& text, std::string_view pattern, std::string_view replacement) {
  // An empty pattern would be found again at the same position without end, so it changes nothing.
  if (pattern.empty()) return false;
  size_t at = FindPattern(text, pattern, 0);
  // With no match the text is left untouched and no copy is built.
  if (at == std::string_view::npos) return false;
  std::string out;
  out.reserve(text.size());
  size_t from = 0;
  for (; at != std::string_view::npos; at = FindPattern(text, pattern, from)) {
    out.append(text, from, at - from).append(replacement);
    // Searching resumes after the replaced occurrence, so matches never overlap and replacement
    // text is never searched. Example: "[0D][0A][0D][0A]" with pattern "[0D][0A]" becomes
    // "\r\n\r\n".
    from = at + pattern.size();
  }
  out.append(text, from, std::string::npos);
  text = std::move(out);
  return true;
}

std::string ReplaceAll(std::string_view text, std::string_view pattern, std::string_view replacement) {
  std::string out(text);
  ReplaceAllInPlace(out, pattern, replacement);
  return out;
}

CLintrovaUtil::CLintrovaUtil(const Settings& settings) : settings_(settings) { RefreshBreakPattern(); }

void CLintrovaUtil::RefreshBreakPattern() { breakPattern_ = BuildBreakPattern(settings_.userBreakChar); }

bool CLintrovaUtil::PatternBreakActive() const { return settings_.userLineBreak == 1 && settings_.lineBreakCharMap; }

bool CLintrovaUtil::CountBreakActive() const { return settings_.userLineBreak == 0 && settings_.lineBreakCharMap; }

// One entry per byte value under the current mapping of its class.
void CLintrovaUtil::RefreshByteTable() {
  const std::array<int, 3> mapping{settings_.lowCharMap, settings_.stdCharMap, settings_.highCharMap};
  // The table is rebuilt only when a class mapping differs from the last build.
  if (mapping == tableMapping_) return;
  tableMapping_ = mapping;
  for (int b = 0; b < 256; ++b) {
    // Classes: 0x00-0x1F low, 0x20-0x7F standard, 0x80-0xFF high.
    const int cls = b < 0x20 ? 0 : (b < 0x80 ? 1 : 2);
    std::string_view text;
    const char self = static_cast<char>(b);
    switch (mapping[cls]) {
      case kMapHidden: text = {}; break;
      case kMapHexadecimal: text = {kHexGroups.groups[b], 4}; break;
      // Only the low class has names; translated standard or high bytes fall through and show
      // themselves.
      case kMapTranslated:
        if (cls == 0) {
          text = kTranslatedNames[b];
          break;
        }
        [[fallthrough]];
      // Byte 0 shown as itself gives no text.
      default: text = (b == 0) ? std::string_view() : std::string_view(&self, 1); break;
    }
    ByteText& entry = byteTable_[b];
    if (!text.empty()) std::memcpy(entry.text.data(), text.data(), text.size());
    entry.length = static_cast<std::uint8_t>(text.size());
  }
}

void CLintrovaUtil::AppendMapped(std::string& out, std::string_view data) {
  RefreshByteTable();
  const size_t start = out.size();
  out.resize(start + data.size() * 5);  // "[NUL]" is the longest text of a byte
  char* write = out.data() + start;
  for (const char c : data) {
    const ByteText& entry = byteTable_[static_cast<unsigned char>(c)];
    std::memcpy(write, entry.text.data(), 5);  // copies spare bytes too; the length decides
    // Each entry is at most five long, so each five-byte copy stays inside the resized buffer.
    // Example with low bytes translated: "A\r" writes "A[CR]", five of the ten reserved bytes.
    write += entry.length;
  }
  out.resize(static_cast<size_t>(write - out.data()));
}

std::string CLintrovaUtil::RenderByte(unsigned char byte) {
  RefreshByteTable();
  const ByteText& entry = byteTable_[byte];
  return std::string(entry.text.data(), entry.length);
}

std::string CLintrovaUtil::RenderText(std::string_view data) {
  std::string text;
  AppendMapped(text, data);
  // The pattern, made of "[XY]" groups, matches where the mapped text holds such groups.
  if (PatternBreakActive()) ReplaceAllInPlace(text, breakPattern_, "\r\n");
  return text;
}

std::string CLintrovaUtil::RenderHex(std::string_view data, int& counter, std::string_view lineBreak) {
  std::string out;
  if (CountBreakActive()) {
    // The counter belongs to the caller and lasts across calls, so breaks fall every `every` bytes
    // across chunks. A break is written before a byte, never after the last one. Example: every 4,
    // counter 3, three bytes gives group, break, group, group; the counter ends at 2.
    const int every = std::clamp(settings_.userBreakByte, 1, 512);
    out.reserve(data.size() * 4 + (data.size() / static_cast<size_t>(every) + 1) * lineBreak.size());
    for (const char c : data) {
      if (counter >= every) {
        out.append(lineBreak);
        counter = 0;
      }
      out.append(kHexGroups.groups[static_cast<unsigned char>(c)], 4);
      ++counter;
    }
    return out;
  }
  AppendHexBytes(out, data);
  // The matched groups are replaced by the break, so the pattern's own bytes are not shown.
  if (PatternBreakActive()) ReplaceAllInPlace(out, breakPattern_, lineBreak);
  return out;
}

std::string CLintrovaUtil::RenderHexWithBreaks(std::string_view data) { return RenderHex(data, breakCount_, "\r\n"); }

// Each form keeps its own counter, so plain and HTML output break independently.
std::string CLintrovaUtil::RenderHexHtml(std::string_view data) { return RenderHex(data, htmlBreakCount_, "<BR>\n"); }

void CLintrovaUtil::AppendHexBytes(std::string& out, std::string_view data) {
  const size_t start = out.size();
  out.resize(start + data.size() * 4);
  char* write = out.data() + start;
  for (const char c : data) {
    std::memcpy(write, kHexGroups.groups[static_cast<unsigned char>(c)], 4);
    write += 4;
  }
}

std::string CLintrovaUtil::FormatHexBytes(std::string_view data) {
  std::string out;
  AppendHexBytes(out, data);
  return out;
}

namespace {

// The bytes of a filter entry that can match; "" for the others.
std::string_view ActiveBytes(const StringFilter& filter) {
  // Inactive or invalid entries give empty bytes and never match.
  return (filter.active && filter.valid) ? std::string_view(filter.bytes) : std::string_view();
}

}  // namespace

bool CLintrovaUtil::HasActiveFilters() const {
  for (const StringFilter& filter : settings_.filters)
    if (!ActiveBytes(filter).empty()) return true;
  return false;
}

bool CLintrovaUtil::FilterKeyCurrent() const {
  if (!filtersBuilt_) return false;
  const FilterKey& k = filterKey_;
  // Filter patterns depend on the mapping and break pattern because they are rendered like the
  // data they are matched against.
  if (k.mapping != std::array<int, 3>{settings_.lowCharMap, settings_.stdCharMap, settings_.highCharMap} ||
      k.patternBreak != PatternBreakActive() || k.breakPattern != breakPattern_)
    return false;
  for (size_t f = 0; f < kStringFilterCount; ++f)
    if (k.bytes[f] != ActiveBytes(settings_.filters[f])) return false;
  return true;
}

void CLintrovaUtil::RefreshFilters() {
  filterKey_.mapping = {settings_.lowCharMap, settings_.stdCharMap, settings_.highCharMap};
  filterKey_.patternBreak = PatternBreakActive();
  filterKey_.breakPattern = breakPattern_;
  std::vector<std::string> text, hex, raw;
  for (size_t f = 0; f < kStringFilterCount; ++f) {
    const std::string_view bytes = ActiveBytes(settings_.filters[f]);
    filterKey_.bytes[f] = std::string(bytes);
    if (bytes.empty()) continue;
    raw.emplace_back(bytes);
    // Each filter gets a text form rendered like RenderText, a hex form with the break pattern
    // turned into CR LF, and its raw bytes.
    text.push_back(RenderText(bytes));
    std::string groups;
    AppendHexBytes(groups, bytes);
    if (PatternBreakActive()) ReplaceAllInPlace(groups, breakPattern_, "\r\n");
    hex.push_back(std::move(groups));
  }
  textFilters_.SetPatterns(std::move(text));
  hexFilters_.SetPatterns(std::move(hex));
  byteFilters_.SetPatterns(std::move(raw));
  filtersBuilt_ = true;
}

std::string CLintrovaUtil::FormatHexBytesFiltered(std::string_view data) {
  if (!FilterKeyCurrent()) RefreshFilters();
  // With no active filters the data is formatted without a copy; otherwise filters are removed
  // from the raw bytes before grouping.
  if (byteFilters_.Patterns().empty()) return FormatHexBytes(data);
  std::string bytes(data);
  byteFilters_.RemoveAll(bytes);
  return FormatHexBytes(bytes);
}

std::string CLintrovaUtil::ApplyStringFilters(std::string text, FilterForm form) {
  if (!FilterKeyCurrent()) RefreshFilters();
  (form == FilterForm::Text ? textFilters_ : hexFilters_).RemoveAll(text);
  return text;
}

bool CLintrovaUtil::IsHexView(const Settings& s) {
  // Hex view means the chosen view type, or every class mapped to hexadecimal.
  return s.viewType == 1 ||
         (s.lowCharMap == kMapHexadecimal && s.stdCharMap == kMapHexadecimal && s.highCharMap == kMapHexadecimal);
}

void CLintrovaUtil::ToggleViewType(Settings& s) {
  // Example: view type 0 with all classes normal becomes view type 1 with all three hexadecimal,
  // and toggling again gives all normal; any mixed mapping is replaced.
  const int mapping = IsHexView(s) ? kMapNormal : kMapHexadecimal;
  s.viewType = mapping == kMapHexadecimal ? 1 : 0;
  s.lowCharMap = s.stdCharMap = s.highCharMap = mapping;
}

}  // namespace lintrova
