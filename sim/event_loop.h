// The simulator's one loop: poll() over every descriptor it watches, with
// timers and termination signals. Everything runs on the main thread, so the
// simulator needs no locks. poll() always has a timeout taken from the next
// timer or an infinite wait; nothing ever spins.
//
// Handlers may add or remove watches and timers, and destroy their own
// objects through Defer(), which runs after the current round.
#pragma once

#include <poll.h>

#include <chrono>
#include <functional>
#include <map>
#include <vector>

namespace lintrova::sim {

class EventLoop {
 public:
  using Clock = std::chrono::steady_clock;
  using FdHandler = std::function<void(short revents)>;

  EventLoop();
  ~EventLoop();
  EventLoop(const EventLoop&) = delete;
  EventLoop& operator=(const EventLoop&) = delete;

  int Watch(int fd, short events, FdHandler handler);  // returns a watch id
  void SetEvents(int watchId, short events);
  void Unwatch(int watchId);

  int After(std::chrono::milliseconds delay, std::function<void()> action);  // returns a timer id
  void Cancel(int timerId);

  void Defer(std::function<void()> action);

  // SIGINT and SIGTERM end Run(); other signals given here call `action` on
  // the loop's thread.
  void OnSignal(int signal, std::function<void()> action);

  // Runs until Stop() or a termination signal.
  void Run();
  void Stop() { running_ = false; }

 private:
  struct WatchEntry {
    int fd;
    short events;
    FdHandler handler;
  };
  struct TimerEntry {
    Clock::time_point due;
    std::function<void()> action;
  };
  int PollTimeoutMs() const;
  void RunDueTimers();
  void RunDeferred();
  void DrainSignals();

  std::map<int, WatchEntry> watches_;
  std::map<int, TimerEntry> timers_;
  std::vector<std::function<void()>> deferred_;
  std::map<int, std::function<void()>> signalActions_;
  int nextId_ = 1;
  bool running_ = false;
  int signalPipe_[2] = {-1, -1};
};

}  // namespace lintrova::sim
