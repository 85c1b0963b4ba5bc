/*
 * Provides real-time SerialTiming plus one process-wide cancel eventfd. Pause sleeps, and
 * WaitWritable polls the device together with that eventfd. Once CancelSerialWaits has written the
 * eventfd, every wait returns false until ResetSerialWaitCancel reads its count back to zero.
 */
#include "connections/serial_timing.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>

#include <cerrno>
#include <chrono>
#include <thread>

namespace lintrova {

void SystemSerialTiming::Pause(uint32_t milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

namespace {
// An eventfd that is never drained: once written, every wait sees it.
std::atomic<int> cancelEvent{-1};
}  // namespace

void ArmSerialWaitCancel() {
  // If two threads arm at once, both create an eventfd; the compare-exchange keeps the first, and
  // the loser closes its own.
  if (cancelEvent.load() >= 0) return;
  const int fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  int expected = -1;
  if (fd >= 0 && !cancelEvent.compare_exchange_strong(expected, fd)) ::close(fd);
}

void CancelSerialWaits() {
  const int fd = cancelEvent.load();
  const uint64_t one = 1;
  if (fd >= 0) (void)!::write(fd, &one, sizeof one);
}

void ResetSerialWaitCancel() {
  const int fd = cancelEvent.load();
  uint64_t count = 0;
  if (fd >= 0) (void)!::read(fd, &count, sizeof count);
}

bool SystemSerialTiming::WaitWritable(int fd, uint32_t milliseconds) {
  // Before arming, the second entry's fd is -1, which poll ignores.
  pollfd p[2] = {{fd, POLLOUT, 0}, {cancelEvent.load(), POLLIN, 0}};
  const int timeout = milliseconds == 0xFFFFFFFFu ? -1 : static_cast<int>(milliseconds);
  int r;
  do {
    r = ::poll(p, 2, timeout);
  } while (r < 0 && errno == EINTR);
  // A cancel, an error or hang-up without POLLOUT, or a time-out all give false.
  return r > 0 && (p[0].revents & POLLOUT) != 0;
}

SerialTiming& DefaultSerialTiming() {
  static SystemSerialTiming timing;
  return timing;
}

}  // namespace lintrova
