/*
 * Sets and reads a port's speed through the termios2 requests, which carry the rate as a plain
 * number instead of a fixed speed code.
 */
#include "connections/serial_baud_rate.h"

#include <asm/ioctls.h>
#include <asm/termbits.h>

#include <cerrno>

// Declared by hand, not through the C library's headers, which clash with the kernel's termios
// definitions included above.
extern "C" int ioctl(int fd, unsigned long request, ...);

namespace lintrova {

int SetBaudRate(int fd, int rate) {
  if (rate <= 0) return EINVAL;
  struct termios2 tio {};
  if (ioctl(fd, TCGETS2, &tio) != 0) return errno;
  // Clears the output and input speed codes and puts BOTHER in both, so the kernel uses the
  // numeric speeds set below.
  tio.c_cflag &= ~static_cast<tcflag_t>(CBAUD | (CBAUD << IBSHIFT));
  tio.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
  tio.c_ispeed = static_cast<speed_t>(rate);
  tio.c_ospeed = static_cast<speed_t>(rate);
  if (ioctl(fd, TCSETS2, &tio) != 0) return errno;
  return 0;
}

int GetBaudRate(int fd) {
  struct termios2 tio {};
  if (ioctl(fd, TCGETS2, &tio) != 0) return -1;
  return static_cast<int>(tio.c_ospeed);
}

}  // namespace lintrova
