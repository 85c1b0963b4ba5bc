// The "TCP/IP Connection Timeout" window without its widgets: the field's
// range, "Default", and what OK stores and sends.
#pragma once

#include <optional>
#include <string>

#include "platform/profile_store.h"

namespace lintrova {

struct TimeoutWindowFields {
  std::string seconds;  // the field, at most 6 characters
  bool atStartup = false;
};

TimeoutWindowFields LoadTimeoutWindow(const ProfileStore& store);
TimeoutWindowFields DefaultTimeoutWindow();  // "1800", unchecked

// With a value from 10 to 650000: writes "ConnTimeout" and "ConnTOStartup"
// and returns the command to send; otherwise nullopt (the field keeps the
// focus and nothing is stored).
std::optional<std::string> ApplyTimeoutWindow(ProfileStore& store, const TimeoutWindowFields& fields);

}  // namespace lintrova
