// Which other programs have a device open. Serial programs do not all lock a
// port, and two readers of one port each get part of its bytes, so before a
// port is taken the open descriptors of every process are looked at through
// /proc/<pid>/fd, as fuser does. Processes whose descriptors this user may
// not read are not seen; this process itself is never listed.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace lintrova {

struct DeviceHolder {
  pid_t pid = 0;
  std::string program;  // the process's command name
};

// The processes other than this one that hold `devicePath` open; empty when
// none is seen or the path is not a device.
std::vector<DeviceHolder> FindDeviceHolders(const std::string& devicePath);

// "minicom (process 1234)", several joined with ", ".
std::string DescribeDeviceHolders(const std::vector<DeviceHolder>& holders);

}  // namespace lintrova
