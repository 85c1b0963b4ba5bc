/*
 * A poll loop on one thread: callers register descriptor watches, one-shot timers and deferred
 * actions. Each round of Run polls the signal pipe and every watch, runs the ready handlers, then
 * the due timers, then the deferred actions. Watches and timers draw ids from one counter, so no
 * two ids are alike. SIGINT and SIGTERM end the loop after the current round; other signals
 * registered with OnSignal run their action on the loop's thread through the pipe. The global
 * holds the pipe of the most recently constructed loop.
 */
#include "sim/event_loop.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <stdexcept>

namespace lintrova::sim {

namespace {

// The write end of the running loop's signal pipe. A signal handler may only
// touch this plain integer; it writes the signal number into the pipe and the
// loop acts on it on its own thread.
volatile std::sig_atomic_t g_signalFd = -1;

void ForwardSignal(int signal) {
  // The write may change errno, so it is restored for the code the signal interrupted.
  const int saved = errno;
  const unsigned char byte = static_cast<unsigned char>(signal);
  if (g_signalFd >= 0) {
    const ssize_t written = ::write(g_signalFd, &byte, 1);
    static_cast<void>(written);  // a full pipe already holds a wake-up
  }
  errno = saved;
}

void CatchSignal(int signal) {
  struct sigaction action {};
  action.sa_handler = ForwardSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(signal, &action, nullptr);
}

}  // namespace

EventLoop::EventLoop() {
  // Non-blocking, so the handler's write never blocks on a full pipe, and DrainSignals' read loop
  // ends once the pipe is empty.
  if (::pipe2(signalPipe_, O_CLOEXEC | O_NONBLOCK) != 0) throw std::runtime_error("cannot create the signal pipe");
  g_signalFd = signalPipe_[1];
  CatchSignal(SIGINT);
  CatchSignal(SIGTERM);
  std::signal(SIGPIPE, SIG_IGN);  // a closed peer is an error value, not a signal
}

EventLoop::~EventLoop() {
  g_signalFd = -1;
  ::close(signalPipe_[0]);
  ::close(signalPipe_[1]);
}

int EventLoop::Watch(int fd, short events, FdHandler handler) {
  const int id = nextId_++;
  watches_[id] = {fd, events, std::move(handler)};
  return id;
}

void EventLoop::SetEvents(int watchId, short events) {
  if (auto it = watches_.find(watchId); it != watches_.end()) it->second.events = events;
}

void EventLoop::Unwatch(int watchId) { watches_.erase(watchId); }

int EventLoop::After(std::chrono::milliseconds delay, std::function<void()> action) {
  const int id = nextId_++;
  timers_[id] = {Clock::now() + delay, std::move(action)};
  return id;
}

void EventLoop::Cancel(int timerId) { timers_.erase(timerId); }

void EventLoop::Defer(std::function<void()> action) { deferred_.push_back(std::move(action)); }

void EventLoop::OnSignal(int signal, std::function<void()> action) {
  signalActions_[signal] = std::move(action);
  CatchSignal(signal);
}

int EventLoop::PollTimeoutMs() const {
  // Pending deferred actions make poll return at once; -1 below waits without limit.
  if (!deferred_.empty()) return 0;
  if (timers_.empty()) return -1;
  const auto next = std::min_element(timers_.begin(), timers_.end(), [](const auto& a, const auto& b) {
                      return a.second.due < b.second.due;
                    })->second.due;
  // Rounded up so poll never wakes before the timer is due: 1.2 ms gives 2, and an overdue timer
  // gives 0; waits are capped at 60 seconds.
  const auto wait = std::chrono::ceil<std::chrono::milliseconds>(next - Clock::now()).count();
  return static_cast<int>(std::clamp<long long>(wait, 0, 60'000));
}

void EventLoop::RunDueTimers() {
  const auto now = Clock::now();
  // Ids are collected first because actions may add or cancel timers; a timer added during this
  // pass runs in a later round.
  std::vector<int> due;
  for (const auto& [id, timer] : timers_)
    if (timer.due <= now) due.push_back(id);
  for (const int id : due) {
    auto it = timers_.find(id);
    if (it == timers_.end()) continue;  // cancelled by an earlier timer
    auto action = std::move(it->second.action);
    timers_.erase(it);
    action();
  }
}

void EventLoop::RunDeferred() {
  while (!deferred_.empty()) {
    // Moved out so an action may call Defer again; the outer loop runs those too before the next
    // poll.
    auto actions = std::move(deferred_);
    deferred_.clear();
    for (auto& action : actions) action();
  }
}

void EventLoop::DrainSignals() {
  unsigned char byte = 0;
  while (::read(signalPipe_[0], &byte, 1) == 1) {
    if (byte == SIGINT || byte == SIGTERM) running_ = false;
    else if (auto it = signalActions_.find(byte); it != signalActions_.end()) it->second();
  }
}

void EventLoop::Run() {
  running_ = true;
  while (running_) {
    // Rebuilt every round, so watch changes take effect at the next poll; ids[0] stands for the
    // signal pipe.
    std::vector<pollfd> fds{{signalPipe_[0], POLLIN, 0}};
    std::vector<int> ids{0};
    for (const auto& [id, watch] : watches_) {
      fds.push_back({watch.fd, watch.events, 0});
      ids.push_back(id);
    }
    const int ready = ::poll(fds.data(), fds.size(), PollTimeoutMs());
    // On EINTR, ready is -1; no handler runs, but timers and deferred actions still do.
    if (ready < 0 && errno != EINTR) throw std::runtime_error("poll failed");
    if (ready > 0 && fds[0].revents) DrainSignals();
    // Checking running_ stops handler dispatch once a SIGINT or SIGTERM is drained; timers and
    // deferred actions still run once before the loop ends.
    for (std::size_t i = 1; ready > 0 && i < fds.size() && running_; ++i) {
      if (!fds[i].revents) continue;
      auto it = watches_.find(ids[i]);
      if (it == watches_.end()) continue;      // removed by an earlier handler this round
      FdHandler handler = it->second.handler;  // a copy: the handler may remove its watch
      handler(fds[i].revents);
    }
    RunDueTimers();
    RunDeferred();
  }
}

}  // namespace lintrova::sim
