#include "cli/device_wait.h"

#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cstdio>

#include "connections/serial_device_name.h"
#include "connections/serial_port.h"
#include "platform/path_watch.h"

namespace lintrova {
namespace {

// The stop signals are taken through a signalfd while the wait lasts, not
// by a handler: a handler's wake-up can be held back (a sanitizer's runtime
// defers handlers to its next safe point), a descriptor in the same poll as
// the watch cannot.
class StopSignals {
 public:
  StopSignals() {
    ::sigemptyset(&stops_);
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) ::sigaddset(&stops_, signal);
    ::pthread_sigmask(SIG_BLOCK, &stops_, &saved_);
    fd_ = ::signalfd(-1, &stops_, SFD_CLOEXEC | SFD_NONBLOCK);
  }
  ~StopSignals() {
    if (fd_ >= 0) ::close(fd_);
    // A stop signal that came while the device appeared stays pending and is
    // delivered here, as it would have been without the wait.
    ::pthread_sigmask(SIG_SETMASK, &saved_, nullptr);
  }
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;
  int Fd() const { return fd_; }
  // The signal that ended the wait (0 when none could be read).
  int Taken() const {
    signalfd_siginfo info{};
    return ::read(fd_, &info, sizeof info) == static_cast<ssize_t>(sizeof info) ? static_cast<int>(info.ssi_signo) : 0;
  }

 private:
  sigset_t stops_{};
  sigset_t saved_{};
  int fd_ = -1;
};

}  // namespace

DeviceWaitResult WaitForDevices(const std::vector<std::string>& ports, const ProfileStore& profile,
                                bool& interruptedBySigint) {
  interruptedBySigint = false;
  std::vector<std::string> paths;
  for (const std::string& port : ports) paths.push_back(SerialDevicePath(port, &profile));
  const auto missing = [&] {
    for (const std::string& port : ports)
      if (CSerial::CheckPort(port, &profile) == 1) return true;
    return false;
  };
  if (!missing()) return DeviceWaitResult::Present;

  PathWatch watch;
  StopSignals signals;
  std::string names;
  for (const std::string& port : ports) names += (names.empty() ? "" : ", ") + port;
  std::fprintf(stderr, "lintrova-cli: Waiting for %s...\n", names.c_str());
  DeviceWaitResult result = DeviceWaitResult::Present;
  for (;;) {
    watch.Watch(paths);
    if (!missing()) break;
    if (!watch.Wait(std::chrono::milliseconds(500), signals.Fd())) {
      result = DeviceWaitResult::Interrupted;
      interruptedBySigint = signals.Taken() == SIGINT;
      break;
    }
  }
  return result;
}

}  // namespace lintrova
