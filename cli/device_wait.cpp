#include "cli/device_wait.h"

#include <signal.h>

#include <atomic>
#include <cstdio>

#include "connections/serial_device_name.h"
#include "connections/serial_port.h"
#include "platform/path_watch.h"

namespace lintrova {
namespace {

// The watch that a stop signal interrupts; PathWatch::Interrupt only writes
// an eventfd, which a signal handler may do.
std::atomic<PathWatch*> activeWatch{nullptr};
volatile sig_atomic_t lastSignal = 0;

void OnStop(int signal) {
  lastSignal = signal;
  if (PathWatch* watch = activeWatch.load()) watch->Interrupt();
}

}  // namespace

DeviceWaitResult WaitForDevices(const std::vector<std::string>& ports, const ProfileStore& profile,
                                bool& interruptedBySigint) {
  std::vector<std::string> paths;
  for (const std::string& port : ports) paths.push_back(SerialDevicePath(port, &profile));
  const auto missing = [&] {
    for (const std::string& port : ports)
      if (CSerial::CheckPort(port, &profile) == 1) return true;
    return false;
  };
  if (!missing()) return DeviceWaitResult::Present;

  PathWatch watch;
  activeWatch = &watch;
  lastSignal = 0;
  struct sigaction action {
  }, savedInt{}, savedTerm{}, savedHup{};
  action.sa_handler = OnStop;
  ::sigemptyset(&action.sa_mask);
  ::sigaction(SIGINT, &action, &savedInt);
  ::sigaction(SIGTERM, &action, &savedTerm);
  ::sigaction(SIGHUP, &action, &savedHup);
  std::string names;
  for (const std::string& port : ports) names += (names.empty() ? "" : ", ") + port;
  std::fprintf(stderr, "lintrova-cli: Waiting for %s...\n", names.c_str());
  DeviceWaitResult result = DeviceWaitResult::Present;
  for (;;) {
    watch.Watch(paths);
    if (!missing()) break;
    if (!watch.Wait(std::chrono::milliseconds(500))) {
      result = DeviceWaitResult::Interrupted;
      break;
    }
  }
  ::sigaction(SIGINT, &savedInt, nullptr);
  ::sigaction(SIGTERM, &savedTerm, nullptr);
  ::sigaction(SIGHUP, &savedHup, nullptr);
  activeWatch = nullptr;
  interruptedBySigint = result == DeviceWaitResult::Interrupted && lastSignal == SIGINT;
  return result;
}

}  // namespace lintrova
