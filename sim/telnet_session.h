// One telnet session of the simulated interface, as a state machine without
// I/O: the greeting on connect, the password exchange, the login
// announcement, then the device's command set and the control commands. The
// interface feeds it the client's bytes and carries out what it returns.
//
// The password is compared here and nowhere else; no output of the session
// and no event it reports ever contains it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/command_reader.h"
#include "sim/device_model.h"
#include "sim/fault_injection.h"

namespace lintrova::sim {

struct SessionPasswords {
  std::string administrator;  // empty: no password
  std::string user;           // empty: no user login
  bool Required() const { return !administrator.empty() || !user.empty(); }
};

enum class SessionEvent { PasswordAccepted, PasswordRefused, LoggedIn, ConnTimeoutSet };

struct SessionOutput {
  std::string bytes;                 // to send, in order
  std::vector<Fault> faults;         // to carry out after sending `bytes`
  std::vector<SessionEvent> events;  // for the simulator's log
  std::optional<int> connTimeoutTens;
  bool commandsSeen = false;          // a logged-in client sent a command
  std::vector<std::string> commands;  // the command lines a logged-in client sent, in order
};

class TelnetSession {
 public:
  TelnetSession(const SessionPasswords& passwords, DeviceModel& device);

  // The banner, then the password prompt or the login announcement.
  SessionOutput Greeting();
  SessionOutput OnBytes(std::string_view bytes);

  bool LoggedIn() const { return phase_ == Phase::LoggedIn; }
  bool Administrator() const { return administrator_; }

 private:
  enum class Phase { Password, LoggedIn };
  void OnPasswordBytes(std::string_view bytes, SessionOutput& out, std::size_t& used);
  void LogIn(bool administrator, SessionOutput& out);
  void OnCommand(const std::string& line, SessionOutput& out);

  const SessionPasswords passwords_;  // a copy: a session never depends on its creator's lifetime
  DeviceModel& device_;
  Phase phase_ = Phase::Password;
  bool administrator_ = false;
  std::string typedPassword_;  // owned by the session's thread; cleared after each try
  CommandReader commands_;
};

// The greeting line that every session starts with.
std::string_view BannerText();

}  // namespace lintrova::sim
