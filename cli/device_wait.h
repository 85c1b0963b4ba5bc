// --wait: before a serial session starts, waits for devices that are not
// there yet ("Waiting for /dev/ttyUSB0..." once on standard error), the way
// a session waits for a device that went away. The wait sleeps in a
// PathWatch (inotify, with a slow recheck), and SIGINT, SIGTERM or SIGHUP
// end it at once.
#pragma once

#include <string>
#include <vector>

#include "platform/profile_store.h"

namespace lintrova {

enum class DeviceWaitResult { Present, Interrupted };

// Returns once every port in `ports` exists (CheckPort answers other than
// "does not exist"), or when a stop signal came; `interruptedBySigint` then
// says whether it was SIGINT.
DeviceWaitResult WaitForDevices(const std::vector<std::string>& ports, const ProfileStore& profile,
                                bool& interruptedBySigint);

}  // namespace lintrova
