// The script flags that the window thread and the runner thread share:
// running, paused, single step, and connecting (a CONNECT:IP waits for the
// device's login). "Running" is the connection state's script-running flag,
// which command entry and Disconnect read as well. Each is an atomic, so neither thread ever reads a torn or
// stale value; every change made through Set() also wakes the runner's
// waits, so Stop, Play and Single step take effect at once instead of at the
// next poll.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace lintrova {

class ScriptFlags {
 public:
  using Clock = std::chrono::steady_clock;

  explicit ScriptFlags(std::atomic<bool>& runningFlag) : running(runningFlag) {}
  ScriptFlags(const ScriptFlags&) = delete;
  ScriptFlags& operator=(const ScriptFlags&) = delete;

  std::atomic<bool>& running;
  std::atomic<bool> paused{false};
  std::atomic<bool> singleStep{false};
  std::atomic<bool> connecting{false};

  // Changes a flag and wakes the waits.
  void Set(std::atomic<bool>& flag, bool value) {
    flag = value;
    Notify();
  }
  // Wakes the waits (after any change they may be waiting for).
  void Notify() {
    { std::lock_guard lock(mutex_); }  // a waiter between its test and its sleep sees the change
    changed_.notify_all();
  }
  // Waits until `done()` holds or the deadline passes; returns done().
  template <class Done>
  bool WaitUntil(Clock::time_point deadline, Done done) {
    std::unique_lock lock(mutex_);
    return changed_.wait_until(lock, deadline, done);
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
};

}  // namespace lintrova
