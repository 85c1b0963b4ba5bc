/*
 * Builds, plans and reads the Ovalis time-out command. TimeoutCommand makes the bytes,
 * PlanStartupTimeout decides from the two settings whether to send them, and ParseTimeoutCommand
 * turns a line back into tens of seconds.
 */
#include "connections/connection_timeout.h"

#include <charconv>

namespace lintrova {

namespace {
constexpr std::string_view kPrefix =
    "\x1b"
    "0*";
constexpr std::string_view kSuffix = "TC";
}  // namespace

std::string TimeoutCommand(int seconds) {
  std::string command(kPrefix);
  command += std::to_string(seconds / 10);
  command += kSuffix;
  command += '\r';
  return command;
}

StartupTimeoutPlan PlanStartupTimeout(int connTimeout, int connTOStartup) {
  StartupTimeoutPlan plan;
  if (connTOStartup != 1) return plan;
  // Example: 15 seconds gives 1 ten, so nothing is sent and the setting is cleared; 20 gives 2
  // tens and the command is sent.
  if (connTimeout / 10 < 2) {
    plan.clearStartupSetting = true;
    return plan;
  }
  plan.command = TimeoutCommand(connTimeout);
  return plan;
}

bool AutomaticTimeoutDue(bool timeoutAtStartup, bool timeoutCommandSent, bool telnetConnectionMade) {
  return timeoutAtStartup && !timeoutCommandSent && telnetConnectionMade;
}

std::optional<int> ParseTimeoutCommand(std::string_view line) {
  if (line.ends_with('\r')) line.remove_suffix(1);
  if (!line.starts_with(kPrefix) || !line.ends_with(kSuffix)) return std::nullopt;
  const std::string_view digits = line.substr(kPrefix.size(), line.size() - kPrefix.size() - kSuffix.size());
  // Nine digits at most keeps the value within int, and a leading minus is refused, so only
  // non-negative tens parse; from_chars must then use up every digit.
  if (digits.empty() || digits.size() > 9 || digits.front() == '-') return std::nullopt;
  int tens = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), tens);
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return tens;
}

}  // namespace lintrova
