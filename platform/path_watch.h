// Waiting for device files to come and go without a busy loop. A PathWatch
// puts an inotify watch on the folder of each path it is given, or on the
// nearest folder above it that exists (a udev folder such as
// /dev/serial/by-id vanishes with its last device), and sleeps until one of
// those folders changes, a time limit passes or another thread interrupts it.
//
// The watches are a hint, not a promise: callers look at the paths again
// after every wake-up and keep a slow time limit as a fallback for changes
// inotify does not report (a permission that udev sets a moment later).
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace lintrova {

class PathWatch {
 public:
  PathWatch();
  ~PathWatch();
  PathWatch(const PathWatch&) = delete;
  PathWatch& operator=(const PathWatch&) = delete;

  // Replaces the watched folders with those that hold `paths`. Call it
  // before looking at the paths, so that no change between the look and
  // Wait goes unnoticed.
  void Watch(const std::vector<std::string>& paths);
  // Sleeps until a watched folder changes, `limit` passes, Interrupt is
  // called or `alsoEndOn` (a descriptor, e.g. a signalfd) becomes readable;
  // false only after the last two.
  bool Wait(std::chrono::milliseconds limit, int alsoEndOn = -1);
  // Ends the current and every later Wait (any thread).
  void Interrupt();

 private:
  int inotify_ = -1;    // waiting thread only
  int interrupt_ = -1;  // eventfd; written by Interrupt
};

}  // namespace lintrova
