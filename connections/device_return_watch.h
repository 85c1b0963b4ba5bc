// Waits, on a thread of its own, for serial devices that went away to come
// back, and says so once through a callback. "Back" means every watched
// path can be opened and configured again (CheckPort answers 0), so a node
// that udev has made but not yet given its permissions is not yet back.
//
// The thread sleeps in a PathWatch: it wakes when the folders of the paths
// change, and at the latest every kRecheck, which is the fallback for
// changes inotify does not see. While nothing changes it uses no CPU.
//
// A path that leads to a device again is first asked whether it is the
// device that went away (`differs`, which looks without opening it): a
// different device there is not back, and is reported once through
// `onDifferent` with the reason; the wait goes on.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/path_watch.h"

namespace lintrova {

class DeviceReturnWatch {
 public:
  static constexpr std::chrono::milliseconds kRecheck{500};

  // `onBack` runs once, on the watch's thread, when every path is usable.
  // With `lookAtOnce` false the first look waits for a change or kRecheck
  // (after an open that failed, so that a device that cannot be opened is
  // not retried at full speed).
  // `differs(i)` gives "" while path i holds the device that went away (or
  // nothing), else the reason it is a different one; `onDifferent` runs on
  // the watch's thread with that reason, once for each new reason.
  using Differs = std::function<std::string(size_t index)>;
  using OnDifferent = std::function<void(const std::string& reason)>;
  DeviceReturnWatch(std::vector<std::string> paths, std::function<void()> onBack, bool lookAtOnce = true,
                    Differs differs = nullptr, OnDifferent onDifferent = nullptr);
  // Stops the thread and waits for it.
  ~DeviceReturnWatch();
  DeviceReturnWatch(const DeviceReturnWatch&) = delete;
  DeviceReturnWatch& operator=(const DeviceReturnWatch&) = delete;

  const std::vector<std::string>& Paths() const { return paths_; }

 private:
  void Run(bool lookAtOnce);
  bool AllUsable();

  const std::vector<std::string> paths_;
  const std::function<void()> onBack_;
  const Differs differs_;
  const OnDifferent onDifferent_;
  std::string reported_;  // the last reason given to onDifferent_ (watch thread)
  PathWatch watch_;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

}  // namespace lintrova
