// Which device file a port name stands for. A name that begins with "/" is a
// path and is used unchanged; "COMn" is looked up in the profile section
// "Ports" (key "COMn", value a device path) and otherwise means
// /dev/ttyS<n-1>; any other name is a file under /dev.
//
// The "Ports" section is how an installer gives a USB adapter a stable COM
// name, and how the tests make COM names reach pseudo-terminals.
#pragma once

#include <string>
#include <string_view>

#include "platform/profile_store.h"

namespace lintrova {

// `ports` may be null: then COM names use the /dev/ttyS rule alone.
std::string SerialDevicePath(std::string_view name, const ProfileStore* ports);

}  // namespace lintrova
