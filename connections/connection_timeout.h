// The connection time-out command of an Ovalis interface: the interface
// closes an idle telnet session after a time it counts in tens of seconds,
// and this command sets that time. Building and reading the command are pure
// byte work, so the program (which sends it) and ovalis-sim (which obeys it)
// share this file.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lintrova {

// "ConnTimeout" accepts 10 to 650000 seconds.
inline constexpr int kMinConnectionTimeout = 10;
inline constexpr int kMaxConnectionTimeout = 650000;
inline constexpr int kDefaultConnectionTimeout = 1800;

// The command for a time-out of `seconds`: ESC, "0*", seconds / 10 (rounded
// toward zero) in decimal, "TC", CR. 1800 gives ESC "0*180TC" CR.
std::string TimeoutCommand(int seconds);

// What the automatic sending after a login does with the settings
// "ConnTimeout" and "ConnTOStartup".
struct StartupTimeoutPlan {
  std::optional<std::string> command;  // the bytes to send, or nothing
  bool clearStartupSetting = false;    // write "ConnTOStartup" back as 0
};

// "ConnTOStartup" 0 sends nothing. "ConnTOStartup" 1 with a time below 20 s
// (fewer than two tens) sends nothing and turns the setting off; otherwise
// the command of `connTimeout`.
StartupTimeoutPlan PlanStartupTimeout(int connTimeout, int connTOStartup);

// Socket reader 1 sends the startup command after delivering a chunk once
// the telnet connection is made, at most once per connection.
bool AutomaticTimeoutDue(bool timeoutAtStartup, bool timeoutCommandSent, bool telnetConnectionMade);

// The interface's side: the tens of seconds of a complete command line
// (ESC "0*" digits "TC", with or without its CR), or nothing when the line is
// not a time-out command.
std::optional<int> ParseTimeoutCommand(std::string_view line);

}  // namespace lintrova
