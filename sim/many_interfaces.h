// Many simulated interfaces from one process (`--interfaces N`), so that a
// test or a benchmark of a run on many interfaces needs no hundred
// processes. Interface i listens on the i-th loopback address from
// `--address` on (127.0.0.1, 127.0.0.2, ... 127.0.0.254, 127.0.1.1, ...:
// addresses ending in .0 or .255 are passed over), each with its own telnet
// port, device and sessions, all on the simulator's one event loop: no
// thread per interface.
//
// Each interface starts from the command line's options; `--interface SPEC`
// changes some of them for one interface or a range, so that a run can hold
// interfaces that misbehave:
//   "3:stall"                interface 3 accepts but never answers
//   "4:refuse"               interface 4 does not listen (connections refused)
//   "5-7:password=Secret1"   interfaces 5 to 7 ask for this password
//   "2:reply-delay=200,garbage=100"
// Keys: password=PW, user-password=PW, stall, refuse, reply-delay=MS,
// garbage=BYTES, reset-after=MS, conn-timeout=S, max-sessions=N.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sim/event_log.h"
#include "sim/event_loop.h"
#include "sim/listener.h"
#include "sim/options.h"
#include "sim/telnet_interface.h"

namespace lintrova::sim {

inline constexpr int kMaxInterfaces = 4000;

// The loopback address `steps` addresses after `first`, passing over
// addresses ending in .0 or .255; nullopt when it would leave 127.0.0.0/8.
std::optional<std::string> NthLoopbackAddress(const std::string& first, int steps);

// One interface's options: the shared ones with its address, and `listen`
// false for an interface that refuses connections.
struct PlannedInterface {
  SimOptions options;
  bool listen = true;
};

// The options of every interface, or the reason the specs cannot be used.
struct InterfacePlan {
  std::vector<PlannedInterface> interfaces;
  std::string error;
};
InterfacePlan PlanInterfaces(const SimOptions& options);

// The interfaces of a plan on one loop.
class ManyInterfaces {
 public:
  ManyInterfaces(EventLoop& loop, const EventLog& log);
  ~ManyInterfaces();

  // Opens every listening interface; empty on success, else why one cannot.
  std::string Open(std::vector<PlannedInterface> plan);
  // One line per interface for its announcement ("telnet listening on
  // 127.0.0.2:2323" or "telnet refusing on 127.0.0.3:2323").
  std::vector<std::string> Announcements() const;
  // The hosts list a run on them reads: "address,port[,password]" lines.
  std::string HostsList() const;
  void ResetAll();
  void SetRecorder(CommandRecorder* recorder);
  int FirstPort() const;

 private:
  EventLoop& loop_;
  const EventLog& log_;
  std::deque<PlannedInterface> plan_;                         // stable: each interface keeps a reference to its options
  std::vector<std::unique_ptr<TelnetInterface>> interfaces_;  // parallel to plan_; null when refusing
  std::vector<int> refusedPorts_;                             // parallel to plan_: the port a refusing interface names
};

}  // namespace lintrova::sim

namespace lintrova::sim {

class CommandRecorder;

// `ovalis-sim --interfaces N`: plans, opens and announces the interfaces,
// writes their hosts list when asked, answers discovery for them when asked,
// and runs the loop. The exit code.
int RunManyInterfaces(EventLoop& loop, const SimOptions& options, const EventLog& log, CommandRecorder& recorder);

}  // namespace lintrova::sim
