// The device list's sorting and its stored layouts: two cell texts compared
// both ways must give opposite signs; a column text and a stored column
// layout (from the profile, which other programs may have written) are
// parsed, and a layout that decodes must encode to a text that decodes to
// the same layout.
//
// Input: "\0"-separated fields: cell a, cell b, the column text, the stored
// layout; the first byte also gives the column count.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "discovery/list_sort.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace lintrova::discovery;
  if (size == 0) return 0;
  const int columns = data[0] % 40;
  std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::string_view fields[4];
  for (int i = 0; i < 3; ++i) {
    const size_t nul = rest.find('\0');
    fields[i] = rest.substr(0, nul);
    rest = nul == std::string_view::npos ? std::string_view() : rest.substr(nul + 1);
  }
  fields[3] = rest;

  const int ab = CompareCells(fields[0], fields[1]);
  const int ba = CompareCells(fields[1], fields[0]);
  if ((ab < 0) != (ba > 0) || (ab == 0) != (ba == 0)) std::abort();
  if (CompareCells(fields[0], fields[0]) != 0) std::abort();

  ParseColumnSpec(fields[2]);
  if (const auto layout = DecodeColumnLayout(fields[3], columns)) {
    const auto again = DecodeColumnLayout(EncodeColumnLayout(*layout), columns);
    if (!again || !(*again == *layout)) std::abort();
  }
  return 0;
}
