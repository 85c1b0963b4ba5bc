/*
 * Raises the soft limit on open descriptors toward the wanted count, capped at the hard limit, and
 * returns the soft limit in effect.
 */
#include "platform/descriptor_limit.h"

#include <sys/resource.h>

#include <algorithm>

namespace lintrova {

std::uint64_t RaiseDescriptorLimit(std::uint64_t wanted) {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return 0;
  if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < wanted) {
    // Example: soft 1024, hard 4096 and wanted 8192 give 4096.
    const rlim_t target = limit.rlim_max == RLIM_INFINITY ? wanted : std::min<rlim_t>(wanted, limit.rlim_max);
    if (target > limit.rlim_cur) {
      rlimit raised = limit;
      raised.rlim_cur = target;
      if (::setrlimit(RLIMIT_NOFILE, &raised) == 0) limit = raised;
    }
  }
  // An unlimited limit is reported as UINT64_MAX. 0 means getrlimit failed, and a refused
  // setrlimit returns the old limit.
  return limit.rlim_cur == RLIM_INFINITY ? UINT64_MAX : static_cast<std::uint64_t>(limit.rlim_cur);
}

}  // namespace lintrova
