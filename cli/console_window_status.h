// The status line of lintrova-cli: every new status text is printed on
// standard error as "lintrova-cli: <text>"; the title adds nothing a
// console shows.
#pragma once

#include <mutex>
#include <string>

#include "traffic/pane_output.h"

namespace lintrova {

class ConsoleWindowStatus final : public WindowStatus {
 public:
  void SetStatusText(int part, std::string_view text) override;
  void SetTitle(std::string_view) override {}
  std::string Current() const;

 private:
  mutable std::mutex mutex_;
  std::string status_;  // guarded by mutex_
};

}  // namespace lintrova
