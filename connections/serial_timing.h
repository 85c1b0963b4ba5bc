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

// Ends every wait for a device to take data, now and later in the process,
// so that a stop signal ends a run at once even while a write waits on a
// device that takes nothing (the write then reports what it did not send).
// ArmSerialWaitCancel makes the event first (not in a signal handler);
// CancelSerialWaits only writes it and may be called from a signal handler.
void ArmSerialWaitCancel();
void CancelSerialWaits();
// Lets waits wait again (a quit key that turned out to start a command).
void ResetSerialWaitCancel();

// The process's shared instance (stateless).
SerialTiming& DefaultSerialTiming();

}  // namespace lintrova
