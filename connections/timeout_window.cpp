/*
 * Moves the connection time-out window's two fields between the profile and text. Loading reads
 * the stored seconds and the start-up flag, and Default gives the built-in seconds unchecked. OK
 * parses and range-checks the seconds, then stores both settings and returns the command to send.
 */
#include "connections/timeout_window.h"

#include <charconv>

#include "settings/settings_table.h"
#include "connections/connection_timeout.h"

namespace lintrova {

namespace s = settings;

TimeoutWindowFields LoadTimeoutWindow(const ProfileStore& store) {
  return {std::to_string(GetSetting(store, s::ConnTimeout)), GetSetting(store, s::ConnTOStartup) != 0};
}

TimeoutWindowFields DefaultTimeoutWindow() { return {std::to_string(kDefaultConnectionTimeout), false}; }

std::optional<std::string> ApplyTimeoutWindow(ProfileStore& store, const TimeoutWindowFields& f) {
  int value = 0;
  const char* end = f.seconds.data() + f.seconds.size();
  // from_chars must use up the whole field, so an empty field, " 30" or "30s" is refused, and so
  // is a number too large for int.
  auto [at, ec] = std::from_chars(f.seconds.data(), end, value);
  if (ec != std::errc{} || at != end || value < kMinConnectionTimeout || value > kMaxConnectionTimeout)
    return std::nullopt;
  PutSetting(store, s::ConnTimeout, value);
  PutSetting(store, s::ConnTOStartup, f.atStartup ? 1 : 0);
  return TimeoutCommand(value);
}

}  // namespace lintrova
