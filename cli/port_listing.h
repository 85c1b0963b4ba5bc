// What `lintrova-cli --list-ports` prints: each serial port the port lists of
// the program offer, with the device file it stands for, one a line, or with
// --json one JSON array.
#pragma once

#include <string>
#include <vector>

#include "platform/profile_store.h"

namespace lintrova {

std::string DescribePorts(const std::vector<std::string>& ports, const ProfileStore& profile);
std::string DescribePortsJson(const std::vector<std::string>& ports, const ProfileStore& profile);

}  // namespace lintrova
