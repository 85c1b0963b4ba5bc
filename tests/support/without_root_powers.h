// Lets a test see folder and file permissions as an ordinary user does, also
// when it runs as root: the calling thread's effective capabilities that
// override permissions (CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER)
// are dropped for the object's lifetime and raised again after. Capabilities
// are per thread, so the rest of the test program keeps its powers; the
// code under test must do its file work on the calling thread.
#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace lintrova::testing {

class WithoutRootPowers {
 public:
  WithoutRootPowers() {
    if (Get(saved_)) {
      __user_cap_data_struct reduced[2] = {saved_[0], saved_[1]};
      const unsigned mask = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER);
      reduced[0].effective &= ~mask;
      changed_ = Set(reduced);
    }
  }
  ~WithoutRootPowers() {
    if (changed_) Set(saved_);
  }
  WithoutRootPowers(const WithoutRootPowers&) = delete;
  WithoutRootPowers& operator=(const WithoutRootPowers&) = delete;

 private:
  static bool Get(__user_cap_data_struct* data) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return ::syscall(SYS_capget, &header, data) == 0;
  }
  static bool Set(__user_cap_data_struct* data) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return ::syscall(SYS_capset, &header, data) == 0;
  }
  __user_cap_data_struct saved_[2]{};
  bool changed_ = false;
};

}  // namespace lintrova::testing
