// A serial clock for tests: pauses are recorded instead of slept, and the
// wait for a writable device can be made to time out at once (a device that
// never takes another byte) while recording the limit it was given.
#pragma once

#include <mutex>
#include <vector>

#include "connections/serial_timing.h"

namespace lintrova::testing {

class FakeSerialTiming : public SerialTiming {
 public:
  void Pause(uint32_t milliseconds) override {
    std::lock_guard lock(mutex_);
    pauses_.push_back(milliseconds);
  }
  bool WaitWritable(int fd, uint32_t milliseconds) override {
    {
      std::lock_guard lock(mutex_);
      waits_.push_back(milliseconds);
      if (deviceStalled_) return false;
    }
    return real_.WaitWritable(fd, milliseconds);
  }
  void StallDevice(bool stalled) {
    std::lock_guard lock(mutex_);
    deviceStalled_ = stalled;
  }
  std::vector<uint32_t> Pauses() const {
    std::lock_guard lock(mutex_);
    return pauses_;
  }
  std::vector<uint32_t> Waits() const {
    std::lock_guard lock(mutex_);
    return waits_;
  }
  void Clear() {
    std::lock_guard lock(mutex_);
    pauses_.clear();
    waits_.clear();
  }

 private:
  mutable std::mutex mutex_;
  SystemSerialTiming real_;
  bool deviceStalled_ = false;
  std::vector<uint32_t> pauses_, waits_;
};

}  // namespace lintrova::testing
