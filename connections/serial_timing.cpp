#include "connections/serial_timing.h"

#include <poll.h>

#include <cerrno>
#include <chrono>
#include <thread>

namespace lintrova {

void SystemSerialTiming::Pause(uint32_t milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

bool SystemSerialTiming::WaitWritable(int fd, uint32_t milliseconds) {
  pollfd p{fd, POLLOUT, 0};
  const int timeout = milliseconds == 0xFFFFFFFFu ? -1 : static_cast<int>(milliseconds);
  int r;
  do {
    r = ::poll(&p, 1, timeout);
  } while (r < 0 && errno == EINTR);
  return r > 0 && (p.revents & POLLOUT) != 0;
}

SerialTiming& DefaultSerialTiming() {
  static SystemSerialTiming timing;
  return timing;
}

}  // namespace lintrova
