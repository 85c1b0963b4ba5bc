// Cell comparison, the texts that name the columns, and info tips of the dialogs.
#include "discovery/list_sort.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "discovery/device_list.h"

namespace lintrova::discovery {

namespace {

// An empty text passes, because all_of over no characters is true, so CompareCells treats an empty
// first cell as a number.
bool AllDigits(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Only the shape is checked: ten characters, slashes at positions 2 and 5, digits elsewhere.
// "1/02/2020" or "01-02-2020" is not a date, and the digit values are never range-checked.
bool IsDate(std::string_view t) {
  if (t.size() != 10 || t[2] != '/' || t[5] != '/') return false;
  return AllDigits(t.substr(0, 2)) && AllDigits(t.substr(3, 2)) && AllDigits(t.substr(6, 4));
}

bool IsDottedAddress(std::string_view t) {
  int dots = 0, digits = 0;
  for (char c : t) {
    if (c == '.') {
      if (digits == 0) return false;
      ++dots;
      digits = 0;
    } else if (c >= '0' && c <= '9') {
      if (++digits > 3) return false;
    } else {
      return false;
    }
  }
  return dots == 3 && digits > 0;
}

// Compares digit strings as numbers of any length.
int CompareNumbers(std::string_view a, std::string_view b) {
  // Leading zeros are dropped so that string length decides magnitude; an all-zero or empty text
  // becomes empty, so "000" equals "".
  auto strip = [](std::string_view t) {
    std::size_t first = t.find_first_not_of('0');
    return first == std::string_view::npos ? std::string_view{} : t.substr(first);
  };
  a = strip(a);
  b = strip(b);
  // Example: "007" against "12" strips to "7" and "12", and length 1 < 2 gives -1. No integer
  // conversion takes place, so very long digit strings cannot overflow.
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  int order = a.compare(b);
  // At equal length, character order is numeric order; the bool from order > 0 turns into 1 or 0.
  return order < 0 ? -1 : order > 0;
}

}  // namespace

int CompareCells(std::string_view a, std::string_view b) {
  if (AllDigits(a)) {
    // A numeric first cell against a non-numeric second cell falls back to byte order and never
    // reports them equal.
    if (!AllDigits(b)) return a.compare(b) < 0 ? -1 : 1;
    return CompareNumbers(a, b);
  }
  if (IsDate(a) && IsDate(b)) {
    // Each pair is (start, length): the year at 6..9 first, then the middle pair, then the first
    // pair, and the first difference decides. Example: "31/12/2019" against "01/01/2020" compares
    // "2019" < "2020" and gives -1.
    for (auto [from, length] : {std::pair{6, 4}, std::pair{3, 2}, std::pair{0, 2}}) {
      if (int order = a.substr(from, length).compare(b.substr(from, length)); order != 0) return order < 0 ? -1 : 1;
    }
    return 0;
  }
  if (IsDottedAddress(a) && IsDottedAddress(b)) return CompareAddresses(a, b);
  // Collation follows the current C locale's LC_COLLATE setting; the std::string copies supply the
  // terminating null that string_view lacks.
  int order = std::strcoll(std::string(a).c_str(), std::string(b).c_str());
  return order < 0 ? -1 : order > 0;
}

std::vector<std::pair<std::string, int>> ParseColumnSpec(std::string_view spec) {
  std::vector<std::pair<std::string, int>> columns;
  std::size_t start = 0;
  while (start < spec.size()) {
    // Each ';'-separated item is handled alone; a trailing ';' or ";;" yields an empty item, which
    // is dropped below.
    std::size_t end = spec.find(';', start);
    if (end == std::string_view::npos) end = spec.size();
    std::string_view item = spec.substr(start, end - start);
    // The last comma splits name from width, so a name may contain commas: "A,B,120" gives name
    // "A,B" and width 120.
    std::size_t comma = item.rfind(',');
    int width = 100;
    std::string_view name = item;
    if (comma != std::string_view::npos) {
      name = item.substr(0, comma);
      std::string_view digits = item.substr(comma + 1);
      // Four digits at most keeps stoi in range. "Name,", "Name,abc" and "Name,12345" keep width
      // 100 but still take the text before the comma as the name.
      if (!digits.empty() && digits.size() <= 4 && AllDigits(digits)) width = std::stoi(std::string(digits));
    }
    if (!name.empty()) columns.emplace_back(std::string(name), width);
    start = end + 1;
  }
  return columns;
}

std::string InfoTip(const DeviceRecord& record) {
  return "IP Address: " + record[Field::IpAddress] + "\nName: " + record[Field::Name] +
         "\nModel Name: " + record[Field::ModelName] + "\nLocation: " + record[Field::Location] +
         "\nMAC Address: " + record[Field::MacAddress] + "\nPart Number: " + record[Field::PartNum] +
         "\nVersion: " + record[Field::Version];
}

namespace {

// Each number becomes eight hex characters, least significant byte first and high nibble first
// within a byte: 100 (0x64) gives "64000000", and -1 gives "FFFFFFFF" through its unsigned form.
void AppendNumber(std::string& out, int value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  auto bits = static_cast<std::uint32_t>(value);
  for (int byte = 0; byte < 4; ++byte) {
    unsigned b = (bits >> (8 * byte)) & 0xFF;
    out += kDigits[b >> 4];
    out += kDigits[b & 0xF];
  }
}

std::optional<int> ReadNumber(std::string_view text, std::size_t index) {
  // Number `index` occupies characters index*8 to index*8+7; text that is too short yields empty.
  if (text.size() < (index + 1) * 8) return std::nullopt;
  std::uint32_t bits = 0;
  for (int byte = 0; byte < 4; ++byte) {
    unsigned value = 0;
    for (int half = 0; half < 2; ++half) {
      char c = text[index * 8 + byte * 2 + half];
      // Only upper-case hexadecimal, as AppendNumber writes it, is accepted; any other character
      // rejects the number.
      int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
      if (digit < 0) return std::nullopt;
      value = value * 16 + static_cast<unsigned>(digit);
    }
    bits |= value << (8 * byte);
  }
  return static_cast<int>(bits);
}

}  // namespace

std::string EncodeColumnLayout(const ColumnLayout& layout) {
  std::string text;
  AppendNumber(text, static_cast<int>(layout.widths.size()));
  for (int width : layout.widths) AppendNumber(text, width);
  for (int position : layout.order) AppendNumber(text, position);
  return text;
}

std::optional<ColumnLayout> DecodeColumnLayout(std::string_view text, int columns) {
  // The text must hold exactly 1 + 2*columns numbers of eight characters each: for 4 columns that
  // is 9 numbers, 72 characters.
  if (columns <= 0 || text.size() != static_cast<std::size_t>(1 + 2 * columns) * 8) return std::nullopt;
  // An unreadable count is an empty optional, which compares unequal and is rejected too.
  if (ReadNumber(text, 0) != columns) return std::nullopt;
  ColumnLayout layout;
  std::vector<bool> seen(static_cast<std::size_t>(columns), false);
  for (int i = 0; i < columns; ++i) {
    auto width = ReadNumber(text, 1 + static_cast<std::size_t>(i));
    if (!width || *width < 0 || *width > 10000) return std::nullopt;
    layout.widths.push_back(*width);
  }
  for (int i = 0; i < columns; ++i) {
    auto position = ReadNumber(text, 1 + static_cast<std::size_t>(columns + i));
    // The positions must form a permutation of 0..columns-1; an out-of-range or repeated position
    // rejects the whole layout.
    if (!position || *position < 0 || *position >= columns || seen[static_cast<std::size_t>(*position)]) {
      return std::nullopt;
    }
    seen[static_cast<std::size_t>(*position)] = true;
    layout.order.push_back(*position);
  }
  return layout;
}

}  // namespace lintrova::discovery
