// The simulated interface's telnet port: the listener, one TelnetSession and
// Peer per client, the device they share, and the faults of the command line
// and of the control commands (reset, stall, refuse, garbage, flood, idle
// time-out). Runs entirely on the event loop's thread.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "sim/command_recorder.h"
#include "sim/device_model.h"
#include "sim/event_log.h"
#include "sim/event_loop.h"
#include "sim/listener.h"
#include "sim/options.h"
#include "sim/peer.h"
#include "sim/telnet_session.h"

namespace lintrova::sim {

class TelnetInterface {
 public:
  TelnetInterface(EventLoop& loop, const SimOptions& options, const EventLog& log);
  ~TelnetInterface();

  // Empty on success, else why the port cannot be opened.
  std::string Open();
  int Port() const { return listener_.Port(); }

  // SIGUSR1: every open session ends with a TCP reset.
  void ResetAll();
  // Every command line of a logged-in client goes here as well.
  void SetRecorder(CommandRecorder* recorder) { recorder_ = recorder; }

 private:
  struct Session;
  void OnAccept(int fd, const std::string& peer);
  void OnBytes(Session& session, std::string_view bytes);
  void Carry(Session& session, const SessionOutput& out);
  void CarryFault(Session& session, const Fault& fault);
  void StartFlood(Session& session);
  void RestartIdleTimer(Session& session);
  void Forget(int id);
  std::string Tag(const Session& session) const;

  EventLoop& loop_;
  const SimOptions& options_;
  const EventLog& log_;
  DeviceModel device_;
  Listener listener_;
  std::map<int, std::unique_ptr<Session>> sessions_;
  CommandRecorder* recorder_ = nullptr;
  int nextSession_ = 1;
  int acceptedSessions_ = 0;
};

}  // namespace lintrova::sim
