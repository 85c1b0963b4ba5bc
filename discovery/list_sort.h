// The logic behind the control's dialogs, without widgets: how the sortable
// list compares two cell texts, the text that names its columns, and a row's info
// tip.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "discovery/device_record.h"

namespace lintrova::discovery {

// <0, 0, >0. Numbers when the first text is all digits (or empty); dates
// "dd/dd/dddd" by year, then the middle pair, then the first pair; dotted
// addresses octet by octet; otherwise text.
int CompareCells(std::string_view a, std::string_view b);

// "IP Address,100;Name,150" -> {{"IP Address", 100}, {"Name", 150}}; an item
// without a usable width gets 100.
std::vector<std::pair<std::string, int>> ParseColumnSpec(std::string_view spec);

inline constexpr const char* kSelectColumns = "IP Address,100;Name,150;Model Name,110;Location,100";

std::string InfoTip(const DeviceRecord& record);

// A list's column widths and order as kept in the profile section
// "ListCtrls": the column count, then each column's width, then each
// column's visual position, as 32-bit little-endian numbers written in
// upper-case hexadecimal.
struct ColumnLayout {
  std::vector<int> widths;
  std::vector<int> order;  // visual position of each logical column
  bool operator==(const ColumnLayout&) const = default;
};
std::string EncodeColumnLayout(const ColumnLayout& layout);
// Empty when the text is not a layout of `columns` columns (a foreign or
// damaged value is ignored, never trusted).
std::optional<ColumnLayout> DecodeColumnLayout(std::string_view text, int columns);

}  // namespace lintrova::discovery
