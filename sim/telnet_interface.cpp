/*
 * Accepts telnet connections and gives each a Session that pairs a TelnetSession, turning client
 * bytes into replies, events and faults, with a Peer that carries them, all sharing one device
 * model. Carry applies a session output: bytes first, then events, then faults. Per-session timers
 * for idle time-out, reset and flood capture the session by reference, so Forget cancels all three
 * before erasing it once the peer reports it closed.
 */
#include "sim/telnet_interface.h"

#include <unistd.h>

namespace lintrova::sim {

using std::chrono::milliseconds;

struct TelnetInterface::Session {
  int id;
  std::unique_ptr<TelnetSession> telnet;
  std::unique_ptr<Peer> peer;
  long long idleLimitMs = 0;  // the connection time-out; 0 is none
  int idleTimer = 0;
  int resetTimer = 0;
  int floodTimer = 0;
  bool floodPending = false;  // logged in, waiting for the client's first command
};

TelnetInterface::TelnetInterface(EventLoop& loop, const SimOptions& options, const EventLog& log)
    : loop_(loop),
      options_(options),
      log_(log),
      listener_(loop, options.address, [this](int fd, const std::string& peer) { OnAccept(fd, peer); }) {
  // Whole seconds are cut to tens: 35 s gives 3.
  device_.SetConnTimeoutTens(options.connTimeoutSeconds / 10);
}

TelnetInterface::~TelnetInterface() {
  for (auto& [id, session] : sessions_) {
    loop_.Cancel(session->idleTimer);
    loop_.Cancel(session->resetTimer);
    loop_.Cancel(session->floodTimer);
  }
}

std::string TelnetInterface::Open() { return listener_.Open(options_.telnetPort); }

std::string TelnetInterface::Tag(const Session& session) const {
  return "telnet session " + std::to_string(session.id) + ": ";
}

void TelnetInterface::OnAccept(int fd, const std::string& peer) {
  auto owned = std::make_unique<Session>();
  Session& session = *owned;
  session.id = nextSession_++;
  session.idleLimitMs = options_.connTimeoutSeconds * 1000LL;
  session.telnet = std::make_unique<TelnetSession>(options_.passwords, device_);
  const int id = session.id;
  session.peer = std::make_unique<Peer>(
      loop_, fd, [this, &session](std::string_view bytes) { OnBytes(session, bytes); }, [this, id] { Forget(id); });
  sessions_[id] = std::move(owned);
  log_.Line(Tag(session) + "opened from " + peer);

  // With a limit of 2 the second accept closes the listener; that session still runs.
  if (options_.maxSessions > 0 && ++acceptedSessions_ >= options_.maxSessions) {
    listener_.Close();
    log_.Line("telnet listener closed after " + std::to_string(acceptedSessions_) + " sessions");
  }
  if (options_.resetAfterMs > 0)
    session.resetTimer = loop_.After(milliseconds(options_.resetAfterMs), [this, &session] {
      session.resetTimer = 0;
      CarryFault(session, {FaultKind::Reset});
    });
  // A stalled session gets no greeting and no idle timer, but its reset timer stays.
  if (options_.stall) {
    session.peer->Stall();
    log_.Line(Tag(session) + "stalled");
    return;
  }
  // Garbage is requested before the greeting is queued, so it comes out ahead of the banner.
  if (options_.garbageBytes > 0) session.peer->Garbage(options_.garbageBytes);
  Carry(session, session.telnet->Greeting());
  RestartIdleTimer(session);
}

void TelnetInterface::OnBytes(Session& session, std::string_view bytes) {
  const SessionOutput out = session.telnet->OnBytes(bytes);
  if (recorder_ != nullptr)
    for (const std::string& command : out.commands) recorder_->Record("telnet", command);
  RestartIdleTimer(session);
  if (options_.replyDelayMs > 0 && out.commandsSeen) {
    // A slow device: the answer (and what the command set off) goes after
    // the delay, unless the session has gone by then. Answers keep their
    // order: each waits the same time from its own command.
    const int id = session.id;
    // No handle is kept for this timer, so it captures the id and checks the session still exists
    // and is open.
    loop_.After(milliseconds(options_.replyDelayMs), [this, id, out] {
      const auto it = sessions_.find(id);
      if (it == sessions_.end() || it->second->peer->Closed()) return;
      Carry(*it->second, out);
      if (it->second->floodPending) StartFlood(*it->second);
    });
    return;
  }
  Carry(session, out);
  if (session.floodPending && out.commandsSeen) StartFlood(session);
}

void TelnetInterface::Carry(Session& session, const SessionOutput& out) {
  // Bytes are queued before any fault, so a close fault still sends this reply, while a reset
  // drops it.
  session.peer->Send(out.bytes);
  for (const SessionEvent event : out.events) {
    switch (event) {
      case SessionEvent::PasswordAccepted: log_.Line(Tag(session) + "password accepted"); break;
      case SessionEvent::PasswordRefused: log_.Line(Tag(session) + "password refused"); break;
      case SessionEvent::ConnTimeoutSet:
        // Tens of seconds to milliseconds: 3 gives 30000.
        session.idleLimitMs = *out.connTimeoutTens * 10'000LL;
        log_.Line(Tag(session) + "connection time-out " + std::to_string(*out.connTimeoutTens * 10) + " s");
        RestartIdleTimer(session);
        break;
      case SessionEvent::LoggedIn:
        log_.Line(Tag(session) + "login " + (session.telnet->Administrator() ? "Administrator" : "User"));
        if (options_.floodBytes > 0) {
          session.floodPending = true;
          // The flood starts at the client's first command or after floodWaitMs, whichever comes
          // first; StartFlood runs it once.
          session.floodTimer = loop_.After(milliseconds(options_.floodWaitMs), [this, &session] {
            session.floodTimer = 0;
            StartFlood(session);
          });
        }
        break;
    }
  }
  for (const Fault& fault : out.faults) {
    CarryFault(session, fault);
    // Once the peer is closed, remaining faults are skipped.
    if (session.peer->Closed()) break;
  }
}

void TelnetInterface::StartFlood(Session& session) {
  if (!session.floodPending) return;
  session.floodPending = false;
  loop_.Cancel(session.floodTimer);
  session.floodTimer = 0;
  CarryFault(session, {FaultKind::Flood, options_.floodBytes});
}

void TelnetInterface::CarryFault(Session& session, const Fault& fault) {
  switch (fault.kind) {
    case FaultKind::Reset:
      log_.Line(Tag(session) + "reset");
      session.peer->Reset();
      break;
    case FaultKind::Close:
      log_.Line(Tag(session) + "closing");
      session.peer->CloseAfterSending();
      break;
    case FaultKind::Stall:
      log_.Line(Tag(session) + "stalled");
      session.peer->Stall();
      break;
    case FaultKind::Refuse:
      listener_.Close();
      log_.Line("telnet listener closed: new connections are refused");
      break;
    case FaultKind::Accept:
      // Failure to reopen is only logged; the listener stays closed.
      if (const std::string error = listener_.Open(listener_.Port()); !error.empty()) log_.Line(error);
      else log_.Line("telnet listener open again");
      break;
    case FaultKind::Garbage:
      log_.Line(Tag(session) + "garbage " + std::to_string(fault.bytes) + " bytes");
      session.peer->Garbage(fault.bytes);
      break;
    case FaultKind::Flood:
      log_.Line(Tag(session) + "flood " + std::to_string(fault.bytes) + " bytes");
      session.peer->Flood(fault.bytes);
      // Queued after the flood, the close waits until the flood is fully written.
      if (options_.closeAfterFlood) session.peer->CloseAfterSending();
      break;
  }
}

void TelnetInterface::RestartIdleTimer(Session& session) {
  loop_.Cancel(session.idleTimer);
  session.idleTimer = 0;
  // A limit of 0 or less leaves no idle timer.
  if (session.idleLimitMs <= 0) return;
  session.idleTimer = loop_.After(milliseconds(session.idleLimitMs), [this, &session] {
    session.idleTimer = 0;
    log_.Line(Tag(session) + "idle time-out");
    session.peer->CloseAfterSending();
  });
}

void TelnetInterface::ResetAll() {
  for (auto& [id, session] : sessions_)
    if (!session->peer->Closed()) CarryFault(*session, {FaultKind::Reset});
}

void TelnetInterface::Forget(int id) {
  const auto it = sessions_.find(id);
  if (it == sessions_.end()) return;
  Session& session = *it->second;
  loop_.Cancel(session.idleTimer);
  loop_.Cancel(session.resetTimer);
  loop_.Cancel(session.floodTimer);
  if (session.peer->Dropped() > 0)
    log_.Line(Tag(session) + std::to_string(session.peer->Dropped()) + " bytes dropped (client did not read)");
  log_.Line(Tag(session) + "closed");
  // Destroys the session and its Peer; this runs through the deferred close handler, not inside
  // the peer's own call.
  sessions_.erase(it);
}

}  // namespace lintrova::sim
