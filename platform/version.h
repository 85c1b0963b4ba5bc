// The program's four-part version, taken from the build's project version.
#pragma once

#include <string>

namespace lintrova {

struct Version {
  int major, minor, patch, build;
};

Version ProgramVersion();

}  // namespace lintrova
