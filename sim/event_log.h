// What the simulator tells its user on standard error: sessions opening and
// closing, logins, faults. It takes fixed texts and numbers only; no caller
// hands it what a client typed, so a password can never reach it.
#pragma once

#include <string_view>

namespace lintrova::sim {

class EventLog {
 public:
  explicit EventLog(bool quiet) : quiet_(quiet) {}
  void Line(std::string_view text) const;

 private:
  bool quiet_;
};

}  // namespace lintrova::sim
