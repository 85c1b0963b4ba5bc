// Device bytes through the pane rendering: the character mapping of each
// class, the pattern and count line breaks, the string filters and the
// timing texts, with settings taken from the input. Nothing may crash, and
// the filter matcher must remove exactly what removing each filter in turn
// with ReplaceAll removes. A check line is always a script line.
//
// Input: 1 byte of mappings and break type, 1 byte of break count, then
// "\0"-separated fields: the break pattern (%NN), up to three filters (as
// bytes), and the traffic chunk; 8 bytes of the chunk's tail are the gap.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "traffic/chunk_renderer.h"
#include "traffic/chunk_timing.h"
#include "traffic/filter_matcher.h"
#include "traffic/render.h"

namespace {

std::vector<std::string_view> Fields(std::string_view rest, size_t count) {
  std::vector<std::string_view> fields;
  while (fields.size() + 1 < count) {
    const size_t nul = rest.find('\0');
    if (nul == std::string_view::npos) break;
    fields.push_back(rest.substr(0, nul));
    rest.remove_prefix(nul + 1);
  }
  fields.push_back(rest);
  return fields;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace lintrova;
  if (size < 2) return 0;
  Settings settings;
  settings.lowCharMap = data[0] & 3;
  settings.stdCharMap = (data[0] >> 2) & 3;
  settings.highCharMap = (data[0] >> 4) & 3;
  settings.lineBreakCharMap = (data[0] & 0x40) != 0;
  settings.userLineBreak = (data[0] & 0x80) ? 1 : 0;
  settings.userBreakByte = 1 + data[1] % 512;
  const auto fields = Fields(std::string_view(reinterpret_cast<const char*>(data) + 2, size - 2), 5);
  settings.userBreakChar = std::string(fields[0]);
  std::vector<std::string> patterns;
  for (size_t i = 1; i + 1 < fields.size(); ++i) {
    settings.filters[i - 1] = StringFilter{true, std::string(fields[i]), std::string(fields[i]), true};
    patterns.emplace_back(fields[i]);
  }
  const std::string_view chunk = fields.back();

  CLintrovaUtil util(settings);
  util.RefreshBreakPattern();
  std::string text = util.RenderText(chunk);
  util.RenderHexWithBreaks(chunk);
  // Sent as a command, the same bytes are looked at as a script's own line.
  if (lintrova::IsCheckLine(chunk) && !lintrova::IsScriptLine(chunk)) __builtin_trap();
  util.RenderHexHtml(chunk);
  util.ApplyStringFilters(text, FilterForm::Text);
  util.ApplyStringFilters(CLintrovaUtil::FormatHexBytes(chunk), FilterForm::Hexadecimal);
  if (util.HasActiveFilters()) util.FormatHexBytesFiltered(chunk);
  FindPattern(text, util.BreakPattern());

  // The matcher against the plain definition.
  FilterMatcher matcher;
  matcher.SetPatterns(patterns);
  std::string fast(chunk);
  matcher.RemoveAll(fast);
  std::string plain(chunk);
  for (const std::string& pattern : patterns) plain = ReplaceAll(plain, pattern, "");
  if (fast != plain) std::abort();

  // The gaps are differences of the monotonic clock: never negative, and
  // within any run's length (here up to about 31 years).
  std::uint64_t raw = 0;
  std::memcpy(&raw, data + size - std::min<size_t>(size, sizeof raw), std::min<size_t>(size, sizeof raw));
  const auto gap = static_cast<std::int64_t>(raw % 1'000'000'000'000'000ULL);
  FormatChunkGap(Microseconds(gap));
  FormatLatencyMark(Microseconds(gap));
  FormatLatencyStatus(Microseconds(gap));
  return 0;
}
