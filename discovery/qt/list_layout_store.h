// Where the control's lists keep their column widths and order: one value
// per list, named by the list's control identifier, in the profile section
// "ListCtrls".
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace lintrova::discovery {

inline constexpr const char* kListCtrlsSection = "ListCtrls";

struct ListLayoutStore {
  std::function<std::optional<std::string>(const std::string& name)> read;
  std::function<void(const std::string& name, const std::string& value)> write;
};

// The section "ListCtrls" of the user's profile (the file the program
// uses), read and written through the library's own build of the profile
// store.
ListLayoutStore ProfileListLayouts();

}  // namespace lintrova::discovery
