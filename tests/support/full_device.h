// A "disk full" device of the test's own: a character node with the numbers
// of the kernel's full device (every write fails with ENOSPC), made in the
// test's temporary folder, so that no test ever writes to a path under /dev.
// Making a node needs root; without it the test skips.
#pragma once

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <filesystem>
#include <string>

namespace lintrova::testing {

// The node's path, or an empty string when it could not be made.
inline std::string MakeFullDevice(const std::filesystem::path& folder, const std::string& name = "full.log") {
  const std::filesystem::path node = folder / name;
  if (::mknod(node.c_str(), S_IFCHR | 0600, makedev(1, 7)) != 0) return {};
  return node.string();
}

}  // namespace lintrova::testing
