/*
 * Turns a client's bytes into replies with no I/O of its own. Greeting sends the banner, then
 * either the password prompt or, when no password is set, an immediate administrator login.
 * OnBytes lets a pending password take the first bytes and feeds the rest to the command reader.
 * Lines starting with '~' become faults and every other line goes to the device model, all
 * gathered in one SessionOutput.
 */
#include "sim/telnet_session.h"

#include "connections/telnet_protocol.h"

namespace lintrova::sim {

namespace {
// Longer input without a line end is a wrong password, never a growing buffer.
constexpr std::size_t kMaxTypedPassword = 64;
}  // namespace

std::string_view BannerText() { return "\r\n(c) Copyright 2026, Quoril Inc., Ovalis-Sim network interface, V1.00\r\n"; }

TelnetSession::TelnetSession(const SessionPasswords& passwords, DeviceModel& device)
    : passwords_(passwords), device_(device) {}

SessionOutput TelnetSession::Greeting() {
  SessionOutput out;
  out.bytes = BannerText();
  if (passwords_.Required()) {
    out.bytes += "\r\n";
    out.bytes += telnet::kPasswordPrompt;
  } else {
    LogIn(true, out);
  }
  return out;
}

void TelnetSession::LogIn(bool administrator, SessionOutput& out) {
  phase_ = Phase::LoggedIn;
  administrator_ = administrator;
  out.bytes += "\r\n";
  out.bytes += telnet::kLoginWord;
  out.bytes += ' ';
  out.bytes += administrator ? telnet::kAdministratorWord : telnet::kUserWord;
  out.bytes += "\r\n";
  out.events.push_back(SessionEvent::LoggedIn);
}

// Reads up to the end of one typed password; `used` tells how many bytes it
// took, the rest are commands of the logged-in session.
void TelnetSession::OnPasswordBytes(std::string_view bytes, SessionOutput& out, std::size_t& used) {
  // The loop also stops as soon as a login changes the phase, so used counts the bytes up to and
  // including the accepting CR. For "pw\r\nAB\r", used is 3 and "\nAB\r" goes on to the command
  // reader.
  for (used = 0; used < bytes.size() && phase_ == Phase::Password; ++used) {
    const char c = bytes[used];
    // A LF arriving with an empty buffer is dropped, so the CR of a CR LF submits the password and
    // its LF does not submit a second, empty one.
    if (c == '\n' && typedPassword_.empty()) continue;  // the LF of a CR LF
    if (c != '\r' && c != '\n') {
      if (typedPassword_.size() <= kMaxTypedPassword) typedPassword_ += c;
      continue;
    }
    // Empty configured passwords never match, so an unset role cannot be reached by typing an
    // empty line. If both passwords are equal, the administrator login wins.
    const bool admin = !passwords_.administrator.empty() && typedPassword_ == passwords_.administrator;
    const bool user = !passwords_.user.empty() && typedPassword_ == passwords_.user;
    // Overwriting before clearing leaves no typed characters in the string's storage.
    typedPassword_.assign(typedPassword_.size(), '\0');
    typedPassword_.clear();
    if (admin || user) {
      out.events.push_back(SessionEvent::PasswordAccepted);
      LogIn(admin, out);
    } else {
      out.events.push_back(SessionEvent::PasswordRefused);
      out.bytes += "\r\n";
      out.bytes += telnet::kPasswordPrompt;
    }
  }
}

void TelnetSession::OnCommand(const std::string& line, SessionOutput& out) {
  out.commandsSeen = true;
  out.commands.push_back(line);
  if (line.starts_with('~')) {
    if (const auto fault = ParseControlCommand(line)) out.faults.push_back(*fault);
    else out.bytes += "E10\r\n";
    return;
  }
  DeviceAnswer answer = device_.Answer(line);
  out.bytes += answer.reply;
  if (answer.connTimeoutTens) {
    out.connTimeoutTens = answer.connTimeoutTens;
    out.events.push_back(SessionEvent::ConnTimeoutSet);
  }
}

SessionOutput TelnetSession::OnBytes(std::string_view bytes) {
  SessionOutput out;
  if (phase_ == Phase::Password) {
    std::size_t used = 0;
    OnPasswordBytes(bytes, out, used);
    bytes.remove_prefix(used);
  }
  if (phase_ != Phase::LoggedIn) return out;
  // After a fault that ends the answers, the following commands are moot.
  const auto ending = [&out] {
    return !out.faults.empty() &&
           (out.faults.back().kind == FaultKind::Reset || out.faults.back().kind == FaultKind::Close ||
            out.faults.back().kind == FaultKind::Stall);
  };
  // All complete lines are taken from the reader at once. Once an ending fault is recorded, the
  // remaining lines are dropped without answers or recording.
  for (const std::string& line : commands_.Feed(bytes)) {
    if (ending()) break;
    OnCommand(line, out);
  }
  return out;
}

}  // namespace lintrova::sim
