// The two ways a serial write spends time: waiting until the device takes
// more bytes, and the pause after each chunk under hardware handshake. They
// sit behind this interface so that tests can check the 5000 ms wait and the
// 100 ms pauses without waiting for them.
#pragma once

#include <cstdint>

namespace lintrova {

class SerialTiming {
 public:
  virtual ~SerialTiming() = default;
  virtual void Pause(uint32_t milliseconds) = 0;
  // True when `fd` became writable within `milliseconds` (0xFFFFFFFF: no
  // limit); false on time-out or error.
  virtual bool WaitWritable(int fd, uint32_t milliseconds) = 0;
};

// Real time: nanosleep and poll.
class SystemSerialTiming final : public SerialTiming {
 public:
  void Pause(uint32_t milliseconds) override;
  bool WaitWritable(int fd, uint32_t milliseconds) override;
};

// The process's shared instance (stateless).
SerialTiming& DefaultSerialTiming();

}  // namespace lintrova
