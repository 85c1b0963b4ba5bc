/*
 * Plays the device on a pseudo-terminal pair: Open configures it raw, keeps the device side, and
 * hands the controlling side to a Peer whose bytes become command lines for OnLine.
 */
#include "sim/pty_device.h"

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace lintrova::sim {

PtyDevice::PtyDevice(EventLoop& loop, const EventLog& log) : loop_(loop), log_(log) {}

PtyDevice::~PtyDevice() {
  peer_.reset();
  if (deviceSide_ >= 0) ::close(deviceSide_);
}

std::string PtyDevice::Open() {
  int controller = -1;
  char name[256] = {};
  termios raw{};
  // Raw mode at 9600 baud, so bytes pass unchanged.
  cfmakeraw(&raw);
  cfsetspeed(&raw, B9600);
  if (::openpty(&controller, &deviceSide_, name, &raw, nullptr) != 0)
    return "cannot open a pseudo-terminal: " + std::string(std::strerror(errno));
  ::fcntl(controller, F_SETFD, FD_CLOEXEC);
  ::fcntl(deviceSide_, F_SETFD, FD_CLOEXEC);
  path_ = name;
  peer_ = std::make_unique<Peer>(
      loop_, controller,
      [this](std::string_view bytes) {
        for (const std::string& line : reader_.Feed(bytes)) OnLine(line);
      },
      [this] { log_.Line("pty device closed"); });
  return {};
}

// The device command set, and of the control commands those that make sense
// on a serial line: stall, garbage and flood.
void PtyDevice::OnLine(const std::string& line) {
  if (recorder_ != nullptr) recorder_->Record("pty", line);
  if (line.starts_with('~')) {
    const auto fault = ParseControlCommand(line);
    if (fault && fault->kind == FaultKind::Stall) {
      log_.Line("pty device stalled");
      peer_->Stall();
    } else if (fault && fault->kind == FaultKind::Garbage) {
      peer_->Garbage(fault->bytes);
    } else if (fault && fault->kind == FaultKind::Flood) {
      log_.Line("pty flood " + std::to_string(fault->bytes) + " bytes");
      peer_->Flood(fault->bytes);
    } else {
      // Any other or unparsable control command gets the error reply.
      peer_->Send("E10\r\n");
    }
    return;
  }
  peer_->Send(device_.Answer(line).reply);
}

}  // namespace lintrova::sim
