/*
 * Runs one script against many interfaces with at most `parallel` sessions open at once, all
 * served by a single epoll loop on the calling thread. Loop starts sessions in list order and
 * feeds them readiness events and the clock. After each batch of events, Settle re-registers each
 * live session's socket and moves finished sessions' results into run.results at the host's index.
 * Sessions are keyed by that index, which is also the epoll event's tag. RunFleet sizes the
 * results vector before the loop so every index can be written, then times the whole run.
 */
#include "scripting/fleet_runner.h"

#include <sys/epoll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>

namespace lintrova {

namespace {

using Clock = FleetSession::Clock;

// The longest the loop sleeps: a cancel is seen this soon.
constexpr auto kLongestSleep = std::chrono::milliseconds(100);

// The loop's bookkeeping for one live session: the socket and event mask last registered with
// epoll, compared in Settle to avoid needless epoll_ctl calls.
struct Active {
  std::unique_ptr<FleetSession> session;
  int fd = -1;  // registered with epoll (-1: none)
  std::uint32_t events = 0;
};

class Loop {
 public:
  Loop(const std::vector<FleetHost>& hosts, const FleetScript& script, const FleetRunOptions& options,
       FleetObserver& observer, FleetRun& run)
      : hosts_(hosts), script_(script), options_(options), observer_(observer), run_(run) {}
  ~Loop() {
    if (epoll_ >= 0) ::close(epoll_);
  }

  bool Run(const std::atomic<bool>* cancel) {
    epoll_ = ::epoll_create1(EPOLL_CLOEXEC);
    if (epoll_ < 0) {
      run_.error = std::string("cannot make an event loop: ") + std::strerror(errno);
      return false;
    }
    // A parallel setting below 1 or above kMaxParallel is clamped; 0 runs one session at a time.
    const std::size_t parallel = static_cast<std::size_t>(std::clamp(options_.parallel, 1, kMaxParallel));
    // epoll_wait returns at most this many events per call, and any left over are reported by the
    // next call, so the buffer need not grow with parallel.
    std::vector<epoll_event> events(std::min<std::size_t>(parallel, 512));
    while (next_ < hosts_.size() || !active_.empty()) {
      if (cancel && cancel->load()) return Cancel(), true;
      while (active_.size() < parallel && next_ < hosts_.size()) StartNext();
      // A session can end inside StartNext, for example a bad address or an immediate refusal, and
      // Settle erases it at once. The map can then be empty with hosts left, and the loop goes
      // round to start more instead of waiting on nothing.
      if (active_.empty()) continue;
      const int ready = ::epoll_wait(epoll_, events.data(), static_cast<int>(events.size()), SleepMs());
      if (ready < 0 && errno != EINTR) {
        run_.error = std::string("the event loop failed: ") + std::strerror(errno);
        return Cancel(), false;
      }
      const auto now = Clock::now();
      for (int i = 0; i < ready; ++i) {
        // An event's tag is the host index; an index no longer active is skipped.
        const auto it = active_.find(events[i].data.u64);
        if (it == active_.end()) continue;
        FleetSession& session = *it->second.session;
        // EPOLLERR is passed to both handlers, so a failed connect or a broken socket reaches
        // whichever handler can report it.
        if (!session.Done() && (events[i].events & (EPOLLOUT | EPOLLERR))) session.OnWritable(now);
        if (!session.Done() && (events[i].events & (EPOLLIN | EPOLLHUP | EPOLLRDHUP | EPOLLERR)))
          session.OnReadable(now);
      }
      // Every session sees the clock after each wake, including those with no events, so time-outs
      // and delays fire without socket activity.
      for (auto& [index, active] : active_) active.session->OnTime(now);
      Settle();
    }
    return true;
  }

 private:
  // Sleeps until the earliest session deadline, capped at kLongestSleep so a cancel is noticed.
  // Rounding up avoids waking just before a deadline and spinning: a deadline 2.3 ms away gives 3
  // ms, and a passed one gives 0.
  int SleepMs() const {
    auto earliest = Clock::now() + kLongestSleep;
    for (const auto& [index, active] : active_) earliest = std::min(earliest, active.session->Deadline());
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(earliest - Clock::now()).count();
    return static_cast<int>(std::max<long long>(wait, 0));
  }

  void StartNext() {
    const std::size_t index = next_++;
    Active active;
    // The observer hears of the session before Start, so a session that fails at once still
    // reports its start ahead of its end.
    active.session = std::make_unique<FleetSession>(hosts_[index], script_, options_.session);
    observer_.SessionStarted(index, hosts_[index]);
    active.session->Start(Clock::now());
    active_.emplace(index, std::move(active));
    Settle();
  }

  // Registers what each session waits for and ends the finished ones.
  void Settle() {
    for (auto it = active_.begin(); it != active_.end();) {
      Active& active = it->second;
      FleetSession& session = *active.session;
      const int fd = session.Done() ? -1 : session.Fd();
      // A session closes its own socket once, when it ends, and closing takes
      // the socket out of the epoll set. It is never taken out here by number:
      // by then the number may belong to a file another thread opened.
      if (active.fd >= 0 && active.fd != fd) active.fd = -1;
      if (fd >= 0) {
        // EPOLLOUT is asked for only while the session wants to write; level-triggered epoll would
        // otherwise report a writable socket on every wait.
        const std::uint32_t wanted = EPOLLIN | EPOLLRDHUP | (session.WantsWrite() ? EPOLLOUT : 0u);
        if (active.fd != fd || active.events != wanted) {
          epoll_event event{};
          event.events = wanted;
          event.data.u64 = it->first;
          ::epoll_ctl(epoll_, active.fd == fd ? EPOLL_CTL_MOD : EPOLL_CTL_ADD, fd, &event);
          active.fd = fd;
          active.events = wanted;
        }
      }
      if (!session.Done()) {
        ++it;
        continue;
      }
      Finish(it->first, session);
      it = active_.erase(it);
    }
  }

  // The observer sees the result with its log, and the log is then freed before the result is
  // stored, so memory does not grow with the number of hosts.
  void Finish(std::size_t index, FleetSession& session) {
    FleetResult result = session.TakeResult();
    observer_.SessionEnded(index, result);
    result.log.clear();
    result.log.shrink_to_fit();
    run_.results[index] = std::move(result);
  }

  // Registered sockets are removed before Stop closes them, Stop records each live session as
  // stopped, and hosts never started get a Stopped result carrying their host, so every slot of
  // run.results is filled.
  void Cancel() {
    const auto now = Clock::now();
    for (auto& [index, active] : active_) {
      if (active.fd >= 0) ::epoll_ctl(epoll_, EPOLL_CTL_DEL, active.fd, nullptr);
      active.fd = -1;
      active.session->Stop(now);
      Finish(index, *active.session);
    }
    active_.clear();
    for (; next_ < hosts_.size(); ++next_) {
      FleetResult& result = run_.results[next_];
      result.host = hosts_[next_];
      result.outcome = FleetOutcome::Stopped;
      result.failure = "not started: the run was stopped";
    }
  }

  const std::vector<FleetHost>& hosts_;
  const FleetScript& script_;
  const FleetRunOptions& options_;
  FleetObserver& observer_;
  FleetRun& run_;
  int epoll_ = -1;
  std::size_t next_ = 0;
  std::map<std::size_t, Active> active_;
};

}  // namespace

FleetRun RunFleet(const std::vector<FleetHost>& hosts, const FleetScript& script, const FleetRunOptions& options,
                  FleetObserver& observer, const std::atomic<bool>* cancel) {
  FleetRun run;
  // One default result per host, so the loop can write any index in any order as sessions end.
  run.results.resize(hosts.size());
  // started is wall-clock time for the report, while seconds is measured on the sessions' clock.
  run.started = std::chrono::system_clock::now();
  const auto start = Clock::now();
  // Run's return value is not needed: a loop failure is recorded in run.error, and the results
  // hold whatever ended before it.
  Loop(hosts, script, options, observer, run).Run(cancel);
  run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  return run;
}

}  // namespace lintrova

namespace lintrova {

// On a failed validation the script stays empty and the validator's message is passed on;
// otherwise the script carries the path with the validated lines and their source line numbers.
FleetScriptLoad LoadFleetScript(const std::string& path, const ScriptFiles& files, const ScriptQuestion& ask) {
  FleetScriptLoad load;
  ScriptValidation validation = ValidateScript(path, files, ask);
  if (!validation.ok) {
    load.message = validation.message;
    return load;
  }
  load.script = FleetScript{path, std::move(validation.lines), std::move(validation.lineNumbers)};
  return load;
}

}  // namespace lintrova
