#include "traffic/render.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace lintrova {
namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

constexpr std::string_view kTranslatedNames[32] = {
    "[NUL]", "[SOH]", "[STX]", "[ETX]", "[EOT]", "[ENQ]", "[ACK]", "[BEL]",
    "[BS]",  "[TAB]", "[LF]",  "[VT]",  "[FF]",  "[CR]",  "[SO]",  "[SI]",
    "[DLE]", "[DC1]", "[DC2]", "[DC3]", "[DC4]", "[NAK]", "[SYN]", "[ETB]",
    "[CAN]", "[EM]",  "[SUB]", "[ESC]", "[FS]",  "[GS]",  "[RS]",  "[US]"};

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
constexpr HexGroupTable kHexGroups;

bool IsHexDigit(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

char Upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

}  // namespace

std::string_view TranslatedName(unsigned char byte) {
  return byte < 32 ? kTranslatedNames[byte] : std::string_view();
}

std::string BuildBreakPattern(std::string_view userBreakChar) {
  // Collect the complete "%NN" codes; only the last two count.
  std::string last, beforeLast;
  for (size_t i = 0; i + 2 < userBreakChar.size(); ++i) {
    if (userBreakChar[i] != '%' || !IsHexDigit(userBreakChar[i + 1]) || !IsHexDigit(userBreakChar[i + 2]))
      continue;
    beforeLast = std::move(last);
    last = {'[', Upper(userBreakChar[i + 1]), Upper(userBreakChar[i + 2]), ']'};
    i += 2;
  }
  return beforeLast + last;
}

std::string ReplaceAll(std::string_view text, std::string_view pattern, std::string_view replacement) {
  if (pattern.empty()) return std::string(text);
  std::string out;
  size_t from = 0;
  for (size_t at = text.find(pattern); at != std::string_view::npos; at = text.find(pattern, from)) {
    if (out.empty()) out.reserve(text.size());
    out.append(text, from, at - from).append(replacement);
    from = at + pattern.size();
  }
  if (from == 0) return std::string(text);
  out.append(text, from, std::string_view::npos);
  return out;
}

CLintrovaUtil::CLintrovaUtil(const Settings& settings) : settings_(settings) { RefreshBreakPattern(); }

void CLintrovaUtil::RefreshBreakPattern() { breakPattern_ = BuildBreakPattern(settings_.userBreakChar); }

bool CLintrovaUtil::PatternBreakActive() const {
  return settings_.userLineBreak == 1 && settings_.lineBreakCharMap;
}

bool CLintrovaUtil::CountBreakActive() const {
  return settings_.userLineBreak == 0 && settings_.lineBreakCharMap;
}

// One entry per byte value under the current mapping of its class.
void CLintrovaUtil::RefreshByteTable() {
  const std::array<int, 3> mapping{settings_.lowCharMap, settings_.stdCharMap, settings_.highCharMap};
  if (mapping == tableMapping_) return;
  tableMapping_ = mapping;
  for (int b = 0; b < 256; ++b) {
    const int cls = b < 0x20 ? 0 : (b < 0x80 ? 1 : 2);
    std::string_view text;
    const char self = static_cast<char>(b);
    switch (mapping[cls]) {
      case kMapHidden: text = {}; break;
      case kMapHexadecimal: text = {kHexGroups.groups[b], 4}; break;
      case kMapTranslated:
        if (cls == 0) {
          text = kTranslatedNames[b];
          break;
        }
        [[fallthrough]];
      default: text = (b == 0) ? std::string_view() : std::string_view(&self, 1); break;
    }
    ByteText& entry = byteTable_[b];
    std::memcpy(entry.text.data(), text.data(), text.size());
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
  if (PatternBreakActive()) return ReplaceAll(text, breakPattern_, "\r\n");
  return text;
}

std::string CLintrovaUtil::RenderHex(std::string_view data, int& counter, std::string_view lineBreak) {
  std::string out;
  if (CountBreakActive()) {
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
  if (PatternBreakActive()) return ReplaceAll(out, breakPattern_, lineBreak);
  return out;
}

std::string CLintrovaUtil::RenderHexWithBreaks(std::string_view data) {
  return RenderHex(data, breakCount_, "\r\n");
}

std::string CLintrovaUtil::RenderHexHtml(std::string_view data) {
  return RenderHex(data, htmlBreakCount_, "<BR>\n");
}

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

std::string CLintrovaUtil::ApplyStringFilters(std::string text, FilterForm form) {
  for (const StringFilter& filter : settings_.filters) {
    if (!filter.active || !filter.valid || filter.bytes.empty()) continue;
    std::string rendered;
    if (form == FilterForm::Text) {
      rendered = RenderText(filter.bytes);
    } else {
      AppendHexBytes(rendered, filter.bytes);
      if (PatternBreakActive()) rendered = ReplaceAll(rendered, breakPattern_, "\r\n");
    }
    if (!rendered.empty()) text = ReplaceAll(text, rendered, "");
  }
  return text;
}

bool CLintrovaUtil::IsHexView(const Settings& s) {
  return s.viewType == 1 ||
         (s.lowCharMap == kMapHexadecimal && s.stdCharMap == kMapHexadecimal && s.highCharMap == kMapHexadecimal);
}

void CLintrovaUtil::ToggleViewType(Settings& s) {
  const int mapping = IsHexView(s) ? kMapNormal : kMapHexadecimal;
  s.viewType = mapping == kMapHexadecimal ? 1 : 0;
  s.lowCharMap = s.stdCharMap = s.highCharMap = mapping;
}

}  // namespace lintrova
