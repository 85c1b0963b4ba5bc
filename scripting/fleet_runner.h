// The run of one script on many interfaces (an extension of ours): at most
// `parallel` sessions at once, all on one event loop (epoll) on the calling
// thread, so threads and memory stay bounded however long the hosts list
// is: a session costs its socket, its state and its kept answer. Sessions
// start in list order as others end; each ends with its own result
// (fleet_session.h) and never disturbs another.
//
// The observer hears each session start and end on the same thread, in the
// order they happen, so a front end can print or show progress as it goes.
// A run is cancelled from any thread through the flag; the sessions under
// way then end as stopped and the rest are not started.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "scripting/fleet_hosts.h"
#include "scripting/fleet_session.h"

namespace lintrova {

struct FleetRunOptions {
  int parallel = 16;
  FleetSessionOptions session;
};

inline constexpr int kDefaultParallel = 16;
inline constexpr int kMaxParallel = 4096;

class FleetObserver {
 public:
  virtual ~FleetObserver() = default;
  virtual void SessionStarted(std::size_t /*index*/, const FleetHost& /*host*/) {}
  // `result.log` holds the transcript when it was asked for; the runner
  // drops it afterwards, so that a long run does not keep every log.
  virtual void SessionEnded(std::size_t index, const FleetResult& result) = 0;
};

struct FleetRun {
  std::vector<FleetResult> results;  // one per host, in the hosts' order, without logs
  double seconds = 0;
  std::chrono::system_clock::time_point started{};
  std::string error;  // the loop itself could not run (no epoll); empty otherwise
};

FleetRun RunFleet(const std::vector<FleetHost>& hosts, const FleetScript& script, const FleetRunOptions& options,
                  FleetObserver& observer, const std::atomic<bool>* cancel = nullptr);

}  // namespace lintrova

#include <optional>

#include "platform/user_prompt.h"
#include "scripting/script_validator.h"

namespace lintrova {

// The script of a run on many interfaces, validated as for a run on one
// device; the message says why it cannot run.
struct FleetScriptLoad {
  std::optional<FleetScript> script;
  std::optional<PromptMessage> message;  // empty with no script: the user declined a question
};
FleetScriptLoad LoadFleetScript(const std::string& path, const ScriptFiles& files, const ScriptQuestion& ask);

}  // namespace lintrova
