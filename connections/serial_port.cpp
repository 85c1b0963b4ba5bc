#include "connections/serial_port.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <grp.h>
#include <pwd.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "connections/connection_error.h"
#include "connections/messages.h"
#include "connections/serial_baud_rate.h"
#include "connections/serial_device_name.h"
#include "platform/device_holders.h"
#include "platform/error_sink.h"

namespace lintrova {

using namespace serial;

namespace {

constexpr size_t kWriteChunk = 16;
constexpr uint32_t kHandshakeWriteWait = 5000;
constexpr uint32_t kHandshakePause = 100;
// Bounds of a write without limit: the time a full output buffer needs on the
// line, at least 1 s, at most the hardware handshake's 5 s.
constexpr uint32_t kMinLineWriteWait = 1000;
constexpr uint32_t kMaxLineWriteWait = kHandshakeWriteWait;

speed_t StandardSpeed(int rate) {
  switch (rate) {
    case 300: return B300;
    case 600: return B600;
    case 1200: return B1200;
    case 1800: return B1800;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    case 230400: return B230400;
    // The kernel's named high rates: other programs (stty) show them, where
    // a rate set as "other" reads back as 0 through the C library.
    case 460800: return B460800;
    case 500000: return B500000;
    case 576000: return B576000;
    case 921600: return B921600;
    case 1000000: return B1000000;
    case 1152000: return B1152000;
    case 1500000: return B1500000;
    case 2000000: return B2000000;
    case 2500000: return B2500000;
    case 3000000: return B3000000;
    case 3500000: return B3500000;
    case 4000000: return B4000000;
    default: return B0;
  }
}

tcflag_t CharSize(int dataBits) {
  switch (dataBits) {
    case 5: return CS5;
    case 6: return CS6;
    case 7: return CS7;
    default: return CS8;
  }
}

struct LockedOpen {
  int fd = -1;
  int error = 0;        // errno when fd < 0
  std::string holders;  // who holds the port when error is EBUSY and they are known
};

// Opens `path` and takes the advisory lock. A port that another program
// holds is refused even when that program took no lock: two readers of one
// port each get only part of its bytes.
LockedOpen OpenLocked(const std::string& path, int accessFlags) {
  LockedOpen result;
  const int fd = ::open(path.c_str(), accessFlags | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    result.error = errno;
    if (result.error == EBUSY) result.holders = DescribeDeviceHolders(FindDeviceHolders(path));
    return result;
  }
  const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
  const int lockError = errno;
  // Only a serial line is shared this way; /dev/null and the like are open everywhere.
  const std::string holders = ::isatty(fd) ? DescribeDeviceHolders(FindDeviceHolders(path)) : std::string();
  if (!locked || !holders.empty()) {
    ::close(fd);
    result.error = locked || lockError == EWOULDBLOCK ? EBUSY : lockError;
    result.holders = holders;
    return result;
  }
  result.fd = fd;
  return result;
}

// The permission hint: who may use the device, from its real owner, group
// and mode. Joining a group is suggested only where the group may read and
// write it and is the usual serial group; anything else is described as it
// is, so that no one is sent to join a group that would not help.
std::string PermissionHint(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return "Permission denied: " + path + ".";
  const group* g = ::getgrgid(st.st_gid);
  const std::string groupName = g ? g->gr_name : std::to_string(st.st_gid);
  const bool groupMayUse = (st.st_mode & (S_IRGRP | S_IWGRP)) == (S_IRGRP | S_IWGRP);
  if (groupMayUse && groupName == "dialout")
    return "Permission denied: " + path + " may be used only by members of the group 'dialout'." +
           "\nAdd your user to it (sudo usermod -a -G dialout $USER), then log out and log in again so that "
           "the membership takes effect.";
  const passwd* owner = ::getpwuid(st.st_uid);
  char mode[11] = "----------";
  if (S_ISCHR(st.st_mode)) mode[0] = 'c';
  const mode_t bits[9] = {S_IRUSR, S_IWUSR, S_IXUSR, S_IRGRP, S_IWGRP, S_IXGRP, S_IROTH, S_IWOTH, S_IXOTH};
  for (int i = 0; i < 9; ++i)
    if (st.st_mode & bits[i]) mode[1 + i] = "rwx"[i % 3];
  std::string text = "Permission denied: " + path + " belongs to user '" +
                     (owner ? std::string(owner->pw_name) : std::to_string(st.st_uid)) + "' and group '" + groupName +
                     "' with mode " + mode + ".";
  if (groupMayUse && st.st_gid != 0) text += "\nMembers of the group '" + groupName + "' may use it.";
  else text += "\nOnly its owner may use it; a udev rule can give it to a group of yours, such as 'dialout'.";
  return text;
}

void SetModemLine(int fd, int line, bool on) {
  // Pseudo-terminals and some adapters have no modem lines; the request then
  // fails and there is nothing to drive.
  (void)::ioctl(fd, on ? TIOCMBIS : TIOCMBIC, &line);
}

}  // namespace

std::string serial::ErrorText(Error e) {
  if (IsSystemError(e)) return std::strerror(static_cast<int>(e & ~kSystemErrorBit));
  switch (e) {
    case kSuccess: return "success";
    case kInvalidFunction: return "not allowed on a port opened without overlapped I/O";
    case kNotOpen: return "the port is not open";
    case kAlreadyOpen: return "the port is already open";
    case kTimedOut: return "the operation timed out";
    case kInvalidArgument: return "invalid mode or value";
    default: return "error " + std::to_string(e);
  }
}

CSerial::CSerial(const ProfileStore* ports, SerialTiming& timing) : ports_(ports), timing_(timing) {}

CSerial::~CSerial() {
  if (IsOpen()) CSerial::Close();
}

Error CSerial::Fail(Error error) {
  lastError_ = error;
  return error;
}

std::string serial::OpenFailureText(int error, const std::string& path, const std::string& holders) {
  switch (error) {
    case 0: return {};
    case EACCES:
    case EPERM: return PermissionHint(path);
    case EBUSY: return path + " is in use by " + (holders.empty() ? std::string("another program") : holders) + ".";
    default: return path + ": " + std::strerror(error) + ".";
  }
}

bool serial::RateClose(int actual, int wanted) {
  // UARTs tolerate a few per cent between the two ends; 2 % is safe.
  return std::abs(static_cast<long>(actual) - wanted) * 50 <= wanted;
}

std::string serial::RateRefusedText(const std::string& path, int rate, int actual, int error) {
  std::string text = "The driver of " + path + " does not accept " + std::to_string(rate) + " baud";
  if (actual > 0) text += " (it would run at " + std::to_string(actual) + " baud)";
  if (error != 0) text += std::string(": ") + std::strerror(error);
  return text + ". Choose a rate that the adapter supports.";
}

SerialPortProbe CSerial::ProbePort(std::string_view device, const ProfileStore* ports) {
  const std::string path = SerialDevicePath(device, ports);
  const LockedOpen attempt = OpenLocked(path, O_RDONLY);
  SerialPortProbe probe;
  if (attempt.fd < 0) {
    const int e = attempt.error;
    // EIO and ENXIO: a serial device node with no hardware behind it.
    probe.state = e == ENOENT || e == ENODEV || e == ENXIO || e == ENOTDIR || e == EIO ? 1 : e == EBUSY ? 2 : -1;
    probe.exists = probe.state == 2 || e == EACCES || e == EPERM;
    probe.reason = OpenFailureText(e, path, attempt.holders);
    probe.error = e;
    return probe;
  }
  termios tio{};
  const bool configurable = ::tcgetattr(attempt.fd, &tio) == 0 && ::tcsetattr(attempt.fd, TCSANOW, &tio) == 0;
  const int e = errno;
  ::close(attempt.fd);
  probe.state = configurable ? 0 : -1;
  probe.exists = configurable;
  if (!configurable) {
    probe.reason = OpenFailureText(e, path, {});
    probe.error = e;
  }
  return probe;
}

int CSerial::CheckPort(std::string_view device, const ProfileStore* ports) { return ProbePort(device, ports).state; }

Error CSerial::Open(std::string_view device, uint32_t, uint32_t, bool overlapped) {
  if (IsOpen()) return Fail(kAlreadyOpen);
  openFailure_.clear();
  const std::string path = SerialDevicePath(device, ports_);
  const LockedOpen attempt = OpenLocked(path, O_RDWR);
  if (attempt.fd < 0) {
    openFailure_ = OpenFailureText(attempt.error, path, attempt.holders);
    return Fail(serial::SystemError(attempt.error));
  }
  const int fd = attempt.fd;
  termios tio{};
  if (::tcgetattr(fd, &tio) != 0) {
    const int e = errno;
    ::close(fd);
    openFailure_ = OpenFailureText(e, path, {});
    return Fail(serial::SystemError(e));
  }
  // TIOCEXCL keeps other programs out even if they do not take the lock.
  (void)::ioctl(fd, TIOCEXCL);
  if (overlapped) {
    maskWake_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (maskWake_ < 0) {
      const int e = errno;
      ::close(fd);
      return Fail(serial::SystemError(e));
    }
  }
  // The port's default configuration: raw bytes in both directions, the
  // receiver on, modem status lines ignored unless a handshake asks for them.
  ::cfmakeraw(&tio);
  tio.c_cflag |= CLOCAL | CREAD;
  // VMIN 1 with a non-blocking descriptor: an empty port reads as EAGAIN,
  // so a read of 0 bytes can only mean that the line hung up.
  tio.c_cc[VMIN] = 1;
  tio.c_cc[VTIME] = 0;
  (void)::tcsetattr(fd, TCSANOW, &tio);
  fd_ = fd;
  devicePath_ = path;
  portName_ = std::string(device);
  block_ = ControlBlock{};
  eventWord_ = 0;
  lineErrors_ = 0;
  writeStalled_ = false;
  SetMask(kAllEvents);
  SetEventChar(0x08, true);
  SetupReadTimeouts(GetHandshaking() == 1 ? 2 : 0);
  return Succeed();
}

Error CSerial::Close() {
  lastError_ = kSuccess;
  if (maskWake_ >= 0) {
    ::close(maskWake_);
    maskWake_ = -1;
  }
  const int fd = fd_.exchange(-1);
  if (fd >= 0) ::close(fd);  // also releases the advisory lock
  devicePath_.clear();
  eventMask_ = 0;
  return kSuccess;
}

Error CSerial::Setup(int baudrate, int dataBits, int parity, int stopBits) {
  if (!IsOpen()) return Fail(kNotOpen);
  if (baudrate <= 0 || dataBits < 5 || dataBits > 8 || parity < 0 || parity > 4 || stopBits < 0 || stopBits > 2)
    return Fail(kInvalidArgument);
  termios tio{};
  if (::tcgetattr(fd_, &tio) != 0) return Fail(serial::SystemError(errno));
  tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB);
  tio.c_cflag |= CharSize(dataBits);
  static const tcflag_t parityFlags[] = {0, PARENB | PARODD, PARENB, PARENB | PARODD | CMSPAR, PARENB | CMSPAR};
  tio.c_cflag |= parityFlags[parity];
  if (parity != 0) tio.c_iflag |= INPCK;
  else tio.c_iflag &= ~static_cast<tcflag_t>(INPCK);
  // termios has no 1.5 stop bits; the line gets two and the code is kept.
  if (stopBits != 0) tio.c_cflag |= CSTOPB;
  const speed_t standard = StandardSpeed(baudrate);
  if (standard != B0) ::cfsetspeed(&tio, standard);
  setupFailure_.clear();
  if (::tcsetattr(fd_, TCSANOW, &tio) != 0) return Fail(serial::SystemError(errno));
  if (standard == B0) {
    if (const int e = SetBaudRate(fd_, baudrate); e != 0) {
      setupFailure_ = serial::RateRefusedText(devicePath_, baudrate, -1, e);
      return Fail(serial::SystemError(e));
    }
  }
  // A driver may take a rate it cannot make and run at its nearest one
  // instead; it then says which in the rate it reports back.
  if (const int actual = GetBaudRate(fd_); actual > 0 && !serial::RateClose(actual, baudrate)) {
    setupFailure_ = serial::RateRefusedText(devicePath_, baudrate, actual, 0);
    return Fail(kInvalidArgument);
  }
  block_.dataBits = dataBits;
  block_.parity = parity;
  block_.stopBits = stopBits;
  return Succeed();
}

Error CSerial::SetEventChar(uint8_t eventChar, bool adjustMask) {
  if (!IsOpen()) return Fail(kNotOpen);
  block_.eventChar = eventChar;
  if (adjustMask) return SetMask(GetEventMask() | kEventRxFlag);
  return Succeed();
}

Error CSerial::SetMask(uint32_t eventMask) {
  if (!IsOpen()) return Fail(kNotOpen);
  eventMask_ = eventMask;
  // Completes a pending WaitEvent, as a mask change always has.
  if (maskWake_ >= 0) {
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t wakeBytes = ::write(maskWake_, &one, sizeof one);
  }
  return Succeed();
}

Error CSerial::WaitEvent(uint32_t timeout) {
  if (!IsOpen()) return Fail(kNotOpen);
  if (!IsOverlapped() && timeout != kNoLimit) return Fail(kInvalidFunction);
  return WaitForEvent(timeout, -1);
}

Error CSerial::WaitForEvent(uint32_t timeout, int extraWake) {
  const int fd = fd_;
  if (fd < 0) return Fail(kNotOpen);
  // A mask change made while nobody waited does not end this wait.
  if (maskWake_ >= 0) {
    uint64_t stale;
    [[maybe_unused]] const ssize_t wakeBytes = ::read(maskWake_, &stale, sizeof stale);
  }
  pollfd p[3] = {{fd, static_cast<short>((eventMask_ & kEventRxChar) ? POLLIN : 0), 0},
                 {maskWake_, POLLIN, 0},
                 {extraWake, POLLIN, 0}};
  const int ms = timeout == kNoLimit ? -1 : static_cast<int>(std::min<uint32_t>(timeout, INT32_MAX));
  int r;
  do {
    r = ::poll(p, 3, ms);
  } while (r < 0 && errno == EINTR);
  if (r < 0) return Fail(serial::SystemError(errno));
  if (r == 0) return Fail(kTimedOut);
  if ((p[1].revents & POLLIN) || (p[2].revents & POLLIN)) {
    uint64_t count;
    [[maybe_unused]] const ssize_t wakeBytes = ::read(maskWake_, &count, sizeof count);
    return Succeed();  // the wait completes with no event
  }
  uint32_t event = 0;
  if (p[0].revents & POLLIN) event |= kEventRxChar;
  if (p[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
    // The device has gone (adapter unplugged, line hung up).
    event |= kEventError;
    lineErrors_ |= kLineIoError;
  }
  eventWord_ |= event;
  return Succeed();
}

Error CSerial::SetupHandshaking(int handshake) {
  if (!IsOpen()) return Fail(kNotOpen);
  switch (handshake) {
    case 0:
      block_.ctsFlow = block_.dsrFlow = false;
      block_.dtr = block_.rts = LineControl::Disable;
      if (const Error e = ApplyFlowControl(false); e != kSuccess) return e;
      FollowHandshakeWithWriteTimeout();
      return Succeed();
    case 1:
      block_.ctsFlow = true;  // DSR flow keeps its previous value
      block_.dtr = block_.rts = LineControl::Handshake;
      if (const Error e = ApplyFlowControl(false); e != kSuccess) return e;
      FollowHandshakeWithWriteTimeout();
      return Succeed();
    case 2:
      block_.ctsFlow = block_.dsrFlow = false;
      block_.dtr = block_.rts = LineControl::Disable;
      if (const Error e = ApplyFlowControl(true); e != kSuccess) return e;
      FollowHandshakeWithWriteTimeout();
      return Succeed();
    default: return Fail(kInvalidArgument);
  }
}

// Open picks the 1 ms write constant when the port's handshake is hardware.
// The handshake is chosen after Open here (a port keeps no handshake from
// one open to the next), so the choice is made again whenever it changes:
// otherwise a device that never raises CTS would make every write wait its
// full time and fail without the warning that explains it.
void CSerial::FollowHandshakeWithWriteTimeout() {
  if (GetHandshaking() == 1) {
    if (readMode_ == 0) SetupReadTimeouts(2);
  } else if (readMode_ == 2) {
    SetupReadTimeouts(0);
  }
}

Error CSerial::SetRtsLow(bool rtsLow) {
  if (!IsOpen()) return Fail(kNotOpen);
  if (!rtsLow) return SetupHandshaking(1);
  block_.ctsFlow = true;
  block_.dtr = LineControl::Handshake;
  block_.rts = LineControl::Disable;
  return ApplyFlowControl(false);
}

Error CSerial::SetDtr(bool on) {
  if (!IsOpen()) return Fail(kNotOpen);
  int line = TIOCM_DTR;
  if (::ioctl(fd_, on ? TIOCMBIS : TIOCMBIC, &line) != 0) return Fail(serial::SystemError(errno));
  block_.dtr = on ? LineControl::Enable : LineControl::Disable;
  return Succeed();
}

Error CSerial::SetRts(bool on) {
  if (!IsOpen()) return Fail(kNotOpen);
  // Under RTS/CTS the kernel drives RTS; a hand-set level would fight it.
  if (block_.rts == LineControl::Handshake && block_.ctsFlow) return Fail(kInvalidFunction);
  int line = TIOCM_RTS;
  if (::ioctl(fd_, on ? TIOCMBIS : TIOCMBIC, &line) != 0) return Fail(serial::SystemError(errno));
  block_.rts = on ? LineControl::Enable : LineControl::Disable;
  return Succeed();
}

// Read ten times a second: it leaves the stored last error alone, so that
// it never hides the error of a write or a set-up.
Error CSerial::GetModemLines(int* lines) {
  if (!IsOpen()) return kNotOpen;
  int bits = 0;
  if (::ioctl(fd_, TIOCMGET, &bits) != 0) return serial::SystemError(errno);
  *lines = bits & (TIOCM_CTS | TIOCM_DSR | TIOCM_CD | TIOCM_RI);
  return kSuccess;
}

Error CSerial::SendBreak() {
  if (!IsOpen()) return Fail(kNotOpen);
  if (::tcsendbreak(fd_, 0) != 0) return Fail(serial::SystemError(errno));
  return Succeed();
}

// Writes the control block to the device: termios can express RTS/CTS only
// as one flag (the kernel then drives RTS itself), so CTS output flow with
// RTS held low leaves the flag off and lowers RTS by hand.
Error CSerial::ApplyFlowControl(bool xonXoff) {
  termios tio{};
  if (::tcgetattr(fd_, &tio) != 0) return Fail(serial::SystemError(errno));
  const bool rtsCts = block_.ctsFlow && block_.rts == LineControl::Handshake;
  if (rtsCts) tio.c_cflag |= CRTSCTS;
  else tio.c_cflag &= ~static_cast<tcflag_t>(CRTSCTS);
  if (xonXoff) {
    tio.c_iflag |= IXON | IXOFF;
    tio.c_cc[VSTART] = 0x11;
    tio.c_cc[VSTOP] = 0x13;
  } else {
    tio.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF);
  }
  if (::tcsetattr(fd_, TCSANOW, &tio) != 0) return Fail(serial::SystemError(errno));
  SetModemLine(fd_, TIOCM_DTR, block_.dtr != LineControl::Disable);
  SetModemLine(fd_, TIOCM_RTS, block_.rts != LineControl::Disable);
  return Succeed();
}

Error CSerial::SetupReadTimeouts(int readTimeout) {
  if (!IsOpen()) return Fail(kNotOpen);
  if (readTimeout < 0 || readTimeout > 2) return Fail(kInvalidArgument);
  readMode_ = readTimeout;
  writeConstantMs_ = readTimeout == 2 ? 1 : 0;
  return Succeed();
}

int CSerial::GetBaudrate() {
  if (!IsOpen()) {
    Fail(kNotOpen);
    return -1;
  }
  const int rate = GetBaudRate(fd_);
  if (rate < 0) Fail(serial::SystemError(errno));
  return rate;
}

// The line settings come from the port's own control block: the tty is
// asked only to confirm that the port still answers, because
// pseudo-terminals drop the character-size and parity bits and termios has
// no 1.5 stop bits.
bool CSerial::ControlBlockReadable() {
  termios tio{};
  if (!IsOpen()) return Fail(kNotOpen), false;
  if (::tcgetattr(fd_, &tio) != 0) return Fail(serial::SystemError(errno)), false;
  return true;
}

int CSerial::GetDataBits() { return ControlBlockReadable() ? block_.dataBits : -1; }

int CSerial::GetParity() { return ControlBlockReadable() ? block_.parity : -1; }

int CSerial::GetStopBits() { return ControlBlockReadable() ? block_.stopBits : -1; }

int CSerial::GetHandshaking() {
  termios tio{};
  if (!IsOpen() || ::tcgetattr(fd_, &tio) != 0) {
    Fail(IsOpen() ? serial::SystemError(errno) : kNotOpen);
    return -1;
  }
  if (block_.dtr == LineControl::Handshake && block_.rts == LineControl::Handshake) return 1;
  if ((tio.c_iflag & IXON) && (tio.c_iflag & IXOFF)) return 2;
  return 0;
}

uint32_t CSerial::GetEventMask() {
  if (!IsOpen()) {
    Fail(kNotOpen);
    return 0;
  }
  return eventMask_;
}

uint8_t CSerial::GetEventChar() {
  if (!IsOpen()) {
    Fail(kNotOpen);
    return 0;
  }
  return block_.eventChar;
}

Error CSerial::Write(const char* text, size_t* written, uint32_t timeout) {
  return Write(text, std::strlen(text), written, timeout);
}

// Block write: chunks of at most 16 bytes so that a device without working
// flow control is not overrun. Under hardware handshake a chunk may wait up
// to 5000 ms for the device and each chunk is followed by a 100 ms pause. A
// chunk that the device takes only in part shows the handshake warning, once
// per call, and ends the call: what follows a gap would reach the device as
// a corrupted command, so the caller learns from `written` how much of the
// data went out, always a prefix.
//
// A write "without limit" is bounded all the same, by the time the line
// needs to carry a full output buffer (LineWriteTimeout): a device that takes
// nothing (flow stopped, never reading) must not hold the program for good.
// Once such a write has timed out, the next ones do not wait again until the
// device takes data, so a stalled device costs one time-out, not one a key.
Error CSerial::Write(const void* data, size_t size, size_t* written, uint32_t timeout) {
  if (written) *written = 0;
  if (!IsOpen()) return Fail(kNotOpen);
  if (!IsOverlapped() && timeout != kNoLimit) return Fail(kInvalidFunction);
  lastError_ = kSuccess;
  shortWriteWarned_ = false;
  const bool hardware = GetHandshaking() == 1;
  const bool bounded = !hardware && timeout == kNoLimit;
  const uint32_t waitLimit = hardware        ? kHandshakeWriteWait
                             : !bounded      ? timeout
                             : writeStalled_ ? 0
                                             : LineWriteTimeout();
  const char* bytes = static_cast<const char*>(data);
  for (size_t offset = 0; offset < size;) {
    char chunk[kWriteChunk];
    const size_t length = std::min(kWriteChunk, size - offset);
    std::memcpy(chunk, bytes + offset, length);
    size_t done = 0;
    const Error e = WriteChunk(chunk, length, waitLimit, done);
    if (written) *written += done;
    if (e != kSuccess) {
      if (e == kTimedOut && bounded) writeStalled_ = true;
      return Fail(e);
    }
    writeStalled_ = false;
    if (done != length) {
      shortWriteWarned_ = true;
      if (lastError_ == kSuccess) ReportShortWrite();
      return lastError_;
    }
    if (hardware) timing_.Pause(kHandshakePause);
    offset += length;
  }
  return lastError_;
}

uint32_t CSerial::LineWriteTimeout() {
  constexpr uint64_t kOutputBuffer = 4096;  // bytes the tty layer queues for the line
  constexpr uint64_t kBitsPerByte = 11;     // start, 8 data, parity, stop
  const int baud = GetBaudRate(fd_);
  if (baud <= 0) return kMaxLineWriteWait;
  const uint64_t ms = 2 * kOutputBuffer * kBitsPerByte * 1000 / static_cast<uint64_t>(baud);
  return static_cast<uint32_t>(std::clamp<uint64_t>(ms, kMinLineWriteWait, kMaxLineWriteWait));
}

// One chunk: what the device does not take at once is pending; it is waited
// for up to `waitLimit`. With a write time-out constant (read mode 2) the
// pending part completes after that constant with whatever got through.
Error CSerial::WriteChunk(const char* data, size_t size, uint32_t waitLimit, size_t& done) {
  done = 0;
  while (done < size) {
    const ssize_t n = ::write(fd_, data + done, size - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) return serial::SystemError(errno);
    const uint32_t limit = writeConstantMs_ != 0 ? std::min(writeConstantMs_, waitLimit) : waitLimit;
    if (!timing_.WaitWritable(fd_, limit)) {
      if (writeConstantMs_ != 0) return kSuccess;  // completed short
      return kTimedOut;
    }
  }
  return kSuccess;
}

void CSerial::ReportShortWrite() {
  if (!errors_) return;
  errors_->Report(ConnectionError(messages::kShortWrite, std::string(messages::kShortWrite.text),
                                  ErrorSeverity::Warning, portName_, "write to"));
}

Error CSerial::Read(void* buffer, size_t size, size_t* read, uint32_t timeout) {
  if (read) *read = 0;
  if (!IsOpen()) return Fail(kNotOpen);
  if (!IsOverlapped() && timeout != kNoLimit) return Fail(kInvalidFunction);
  size_t done = 0;
  if (readMode_ == 1) {
    const Error e = ReadBlocking(static_cast<char*>(buffer), size, done, timeout);
    if (read) *read = done;
    return e == kSuccess ? Succeed() : Fail(e);
  }
  for (;;) {
    const ssize_t n = ::read(fd_, buffer, size);
    if (n > 0) {
      done = static_cast<size_t>(n);
      break;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) break;
    // A non-blocking tty read gives 0 only when the line hung up.
    lineErrors_ |= kLineIoError;
    return Fail(serial::SystemError(n == 0 ? EIO : errno));
  }
  if (read) *read = done;
  return Succeed();
}

Error CSerial::ReadNow(char* buffer, size_t size, size_t& got) {
  got = 0;
  const int fd = fd_;
  if (fd < 0) return kNotOpen;
  for (;;) {
    const ssize_t n = ::read(fd, buffer, size);
    if (n > 0) {
      got = static_cast<size_t>(n);
      return kSuccess;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) return kSuccess;
    lineErrors_ |= kLineIoError;  // a non-blocking tty read gives 0 only when the line hung up
    return serial::SystemError(n == 0 ? EIO : errno);
  }
}

// Read mode 1: waits until `size` bytes have come or `timeout` has passed.
Error CSerial::ReadBlocking(char* buffer, size_t size, size_t& done, uint32_t timeout) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeout == kNoLimit ? 0 : timeout);
  while (done < size) {
    const ssize_t n = ::read(fd_, buffer + done, size - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n == 0 || errno != EAGAIN) {
      lineErrors_ |= kLineIoError;
      return serial::SystemError(n == 0 ? EIO : errno);
    }
    int ms = -1;
    if (timeout != kNoLimit) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      if (left.count() <= 0) return kTimedOut;
      ms = static_cast<int>(left.count());
    }
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, ms) == 0) return kTimedOut;
  }
  return kSuccess;
}

Error CSerial::Purge() {
  if (!IsOpen()) return Fail(kNotOpen);
  if (::tcflush(fd_, TCIOFLUSH) != 0) return Fail(serial::SystemError(errno));
  return Succeed();
}

size_t CSerial::InputQueued() const {
  int queued = 0;
  if (!IsOpen() || ::ioctl(fd_, FIONREAD, &queued) != 0) return 0;
  return static_cast<size_t>(queued);
}

uint32_t CSerial::GetEventType() { return eventWord_.exchange(0) & eventMask_.load(); }

uint32_t CSerial::TakeLineErrors() { return lineErrors_.exchange(0); }

}  // namespace lintrova
