/*
 * Opens a USB serial node raw and non-blocking, applies parsed line settings, and runs a reader
 * thread that appends incoming bytes to pending_ under mutex_. Take hands those bytes out in
 * slices, while Write sends on the caller's thread. The reader and Take cooperate through the
 * taken_ condition (room in the backlog) and the ready callback (bytes or an ending to report).
 * Close stops the reader through stopping_ and a byte on the wake pipe before any descriptor is
 * closed.
 */
#include "usb_manager/port_device.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <vector>

namespace lintrova::usbmanager {

namespace {

std::string SystemText(int error) { return std::strerror(error); }

// Only the listed rates map to a speed. Anything else, 0 included, gives B0, which Apply takes as
// keeping the current speed.
speed_t SpeedFor(long baud) {
  static constexpr std::pair<long, speed_t> kSpeeds[] = {
      {300, B300},       {600, B600},       {1200, B1200},     {1800, B1800},    {2400, B2400},
      {4800, B4800},     {9600, B9600},     {19200, B19200},   {38400, B38400},  {57600, B57600},
      {115200, B115200}, {230400, B230400}, {460800, B460800}, {921600, B921600}};
  for (const auto& [value, speed] : kSpeeds)
    if (value == baud) return speed;
  return B0;
}

// Each field changes the termios only when given. No parity letter, data bits outside 5..8 or stop
// bits 0 leave what cfmakeraw set. Mark parity sets PARENB, PARODD and CMSPAR; space sets PARENB
// and CMSPAR.
void Apply(termios& t, const LineFields& line) {
  if (const speed_t speed = SpeedFor(line.baud); speed != B0) {
    cfsetispeed(&t, speed);
    cfsetospeed(&t, speed);
  }
  if (line.dataBits >= 5 && line.dataBits <= 8) {
    t.c_cflag &= ~CSIZE;
    t.c_cflag |= line.dataBits == 5 ? CS5 : line.dataBits == 6 ? CS6 : line.dataBits == 7 ? CS7 : CS8;
  }
  if (line.parity) {
    t.c_cflag &= ~(PARENB | PARODD | CMSPAR);
    if (line.parity != 'N') t.c_cflag |= PARENB;
    if (line.parity == 'O' || line.parity == 'M') t.c_cflag |= PARODD;
    if (line.parity == 'M' || line.parity == 'S') t.c_cflag |= CMSPAR;
  }
  if (line.stopBits == 2) t.c_cflag |= CSTOPB;
  if (line.stopBits == 1) t.c_cflag &= ~CSTOPB;
  if (line.rtsCts) t.c_cflag |= CRTSCTS;
  if (line.xonXoff) t.c_iflag |= IXON | IXOFF;
}

}  // namespace

// Trace of "9600-N-8-1 RTS/CTS": the text after the first blank, "RTS/CTS", is the handshake.
// "9600-N-8-1" splits at dashes into four parts, giving baud 9600, parity 'N', 8 data bits and 1
// stop bit. A part count other than four leaves every line field at its default.
LineFields ParseLineSettings(std::string_view text) {
  LineFields line;
  const size_t blank = text.find(' ');
  const std::string_view handshake = blank == std::string_view::npos ? std::string_view() : text.substr(blank + 1);
  text = text.substr(0, blank);
  std::vector<std::string_view> parts;
  while (true) {
    const size_t dash = text.find('-');
    parts.push_back(text.substr(0, dash));
    if (dash == std::string_view::npos) break;
    text = text.substr(dash + 1);
  }
  if (parts.size() == 4) {
    std::from_chars(parts[0].data(), parts[0].data() + parts[0].size(), line.baud);
    if (parts[1].size() == 1 && std::strchr("NOEMS", parts[1][0])) line.parity = parts[1][0];
    std::from_chars(parts[2].data(), parts[2].data() + parts[2].size(), line.dataBits);
    if (parts[3] == "1") line.stopBits = 1;
    if (parts[3] == "1.5" || parts[3] == "2") line.stopBits = 2;
  }
  line.rtsCts = handshake == "RTS/CTS";
  line.xonXoff = handshake == "XON/XOFF";
  return line;
}

PortDevice::PortDevice(std::function<void()> ready) : ready_(std::move(ready)) {}

PortDevice::~PortDevice() { Close(); }

// Any earlier opening is closed first, so reopening never leaves a second reader. Each failure
// closes what was opened and fills `reason`.
bool PortDevice::Open(const std::string& devnode, const std::string& lineSettings, std::string* reason) {
  Close();
  fd_ = ::open(devnode.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd_ < 0) {
    if (reason) *reason = "Cannot open " + devnode + ": " + SystemText(errno);
    return false;
  }
  // The same advisory lock as the program's serial ports: one user a device.
  if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
    if (reason) *reason = devnode + " is in use by another program.";
    Close();
    return false;
  }
  termios t{};
  // When the settings cannot be read, the port stays as the driver left it and Open still goes on.
  if (::tcgetattr(fd_, &t) == 0) {
    ::cfmakeraw(&t);
    // CLOCAL ignores the modem control lines; CREAD enables the receiver, without which no bytes
    // arrive.
    t.c_cflag |= CLOCAL | CREAD;
    Apply(t, ParseLineSettings(lineSettings));
    if (::tcsetattr(fd_, TCSANOW, &t) != 0) {
      if (reason) *reason = "Cannot set the line settings of " + devnode + ": " + SystemText(errno);
      Close();
      return false;
    }
  }
  if (::pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) {
    if (reason) *reason = "Cannot start the reader: " + SystemText(errno);
    Close();
    return false;
  }
  {
    // Reset before the thread starts, because a previous Close left stopping_ true and the reader
    // would end at once.
    std::lock_guard lock(mutex_);
    pending_.clear();
    gone_ = stopping_ = false;
    goneReason_.clear();
  }
  reader_ = std::thread([this] { ReadLoop(); });
  return true;
}

// Runs until stopping_ is set, the wake pipe is readable, or the device fails; only the last case
// calls MarkGone.
void PortDevice::ReadLoop() {
  char buffer[kReadChunk];
  while (true) {
    {
      // Back-pressure: wait while the owner has not taken the backlog.
      std::unique_lock lock(mutex_);
      taken_.wait(lock, [this] { return stopping_ || pending_.size() < kBacklogLimit; });
      if (stopping_) return;
    }
    pollfd fds[2] = {{fd_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      MarkGone("The device cannot be watched: " + SystemText(errno));
      return;
    }
    // A wake byte ends the loop before any read, so Close never waits on the device.
    if (fds[1].revents) return;
    const ssize_t got = ::read(fd_, buffer, sizeof buffer);
    if (got > 0) {
      bool wasEmpty;
      {
        std::lock_guard lock(mutex_);
        wasEmpty = pending_.empty();
        pending_.append(buffer, static_cast<size_t>(got));
      }
      // Only the change from empty to non-empty calls ready. Take calls it again while bytes
      // remain, so the owner gets one event per backlog rather than one per chunk.
      if (wasEmpty) ready_();
      continue;
    }
    // EAGAIN can follow a wakeup on the non-blocking descriptor that has nothing to read. A read
    // of 0 bytes is end of file, which a serial node gives on hang-up.
    if (got < 0 && (errno == EAGAIN || errno == EINTR)) continue;
    MarkGone(got == 0 ? "The device was unplugged." : "The device was unplugged (" + SystemText(errno) + ").");
    return;
  }
}

// Calls ready even when bytes still wait. Take reports the reason only after the backlog is empty.
void PortDevice::MarkGone(const std::string& reason) {
  {
    std::lock_guard lock(mutex_);
    gone_ = true;
    goneReason_ = reason;
  }
  ready_();
}

// Loops over partial writes on the caller's thread. When the driver's buffer is full, it waits up
// to kWriteLimitMs for room. A timeout, error or hang-up fails the whole call, though earlier
// bytes may already have been sent.
bool PortDevice::Write(std::string_view bytes, std::string* reason) {
  if (fd_ < 0) {
    if (reason) *reason = "The port is not open.";
    return false;
  }
  while (!bytes.empty()) {
    const ssize_t put = ::write(fd_, bytes.data(), bytes.size());
    if (put > 0) {
      bytes.remove_prefix(static_cast<size_t>(put));
      continue;
    }
    if (put < 0 && errno == EINTR) continue;
    if (put < 0 && errno != EAGAIN) {
      if (reason) *reason = "Cannot write to the device: " + SystemText(errno);
      return false;
    }
    pollfd out{fd_, POLLOUT, 0};
    if (::poll(&out, 1, kWriteLimitMs) <= 0 || (out.revents & (POLLERR | POLLHUP))) {
      if (reason) *reason = "The device takes no data.";
      return false;
    }
  }
  return true;
}

// Example: with 100000 bytes waiting, one Take returns 65536 (kMaxTake), leaves 34464 and calls
// ready again. With nothing waiting and the device still there, it returns true with empty bytes.
bool PortDevice::Take(std::string& bytes, std::string* reason) {
  bool more = false;
  {
    std::lock_guard lock(mutex_);
    if (pending_.empty() && gone_) {
      if (reason) *reason = goneReason_;
      return false;
    }
    const size_t n = std::min(pending_.size(), kMaxTake);
    bytes.assign(pending_, 0, n);
    pending_.erase(0, n);
    more = !pending_.empty() || gone_;
  }
  // Wakes a reader held back by a full backlog of kBacklogLimit bytes.
  taken_.notify_all();
  // Called after the lock is released, so a callback that takes again does not block on mutex_.
  if (more) ready_();
  return true;
}

// Order matters. stopping_ and the notify free a reader waiting for backlog room, and the pipe
// byte frees one blocked in poll. Only after the join are the descriptors closed, so the reader
// never uses a closed one. Each is set to -1, so a second Close (as from the destructor) does
// nothing.
void PortDevice::Close() {
  if (reader_.joinable()) {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    taken_.notify_all();
    (void)!::write(wake_[1], "x", 1);
    reader_.join();
  }
  for (int* fd : {&fd_, &wake_[0], &wake_[1]}) {
    if (*fd >= 0) ::close(*fd);
    *fd = -1;
  }
}

}  // namespace lintrova::usbmanager
