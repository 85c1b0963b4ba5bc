// One opened USB serial device: the device node opened raw, with the line
// settings for devices that need a speed, a reader thread of its own, and
// the bytes read kept until the port's owner takes them.
//
// The reader calls `ready` (on its thread) when bytes wait where none
// waited, and once when the device is gone (hang-up or a read error), so
// that the next Read reports it. It stops reading while a full backlog waits
// and goes on when it is taken, so a flooding device never fills the memory.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace lintrova::usbmanager {

class PortDevice {
 public:
  static constexpr size_t kReadChunk = 4096;
  static constexpr size_t kBacklogLimit = 1 << 20;
  static constexpr size_t kMaxTake = 64 * 1024;
  static constexpr int kWriteLimitMs = 2000;

  explicit PortDevice(std::function<void()> ready);
  ~PortDevice();
  PortDevice(const PortDevice&) = delete;
  PortDevice& operator=(const PortDevice&) = delete;

  // `lineSettings` as "9600-N-8-1 RTS/CTS"; parts that do not parse keep
  // the raw defaults.
  bool Open(const std::string& devnode, const std::string& lineSettings, std::string* reason);
  bool Write(std::string_view bytes, std::string* reason);
  // Takes up to kMaxTake waiting bytes (calling `ready` again when more
  // wait); false with `reason` once the device is gone and nothing waits.
  bool Take(std::string& bytes, std::string* reason);
  void Close();

 private:
  void ReadLoop();
  void MarkGone(const std::string& reason);

  std::function<void()> ready_;
  int fd_ = -1;
  int wake_[2] = {-1, -1};  // a pipe that ends the reader's poll
  std::thread reader_;
  std::mutex mutex_;
  std::condition_variable taken_;
  // Guarded by mutex_; the reader writes them, Take reads them.
  std::string pending_;
  bool gone_ = false;
  bool stopping_ = false;
  std::string goneReason_;
};

// Applies a line-settings text to a termios structure.
struct LineFields {
  long baud = 0;  // 0: not given
  char parity = 0;
  int dataBits = 0;
  int stopBits = 0;  // 1 or 2 (1.5 counts as 2)
  bool rtsCts = false;
  bool xonXoff = false;
};
LineFields ParseLineSettings(std::string_view text);

}  // namespace lintrova::usbmanager
