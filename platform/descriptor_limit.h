// The number of descriptors a process may hold open. A run on a thousand
// interfaces, and the simulator that plays them, each need more than the
// usual soft limit of 1024; the hard limit is usually far higher, and a
// process may raise its own soft limit up to it.
#pragma once

#include <cstdint>

namespace lintrova {

// Raises the soft limit to `wanted`, or as far as the hard limit allows
// when that is lower. Returns the soft limit now in force.
std::uint64_t RaiseDescriptorLimit(std::uint64_t wanted);

}  // namespace lintrova
