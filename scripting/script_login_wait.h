// How a script's CONNECT:IP knows that the device is ready for commands.
//
// The run holds at its pause gate after a CONNECT:IP until the device has
// answered. An Ovalis interface greets with its banner, may ask for the
// password, and announces the end of its login with "Login ..."; a command
// sent before that would be taken as a password. So the wait ends when:
// - "Login" has arrived (the login step has already answered the prompt and
//   exchanged "**q" by the time the document sees the chunk), or
// - the first answer is not an interface's greeting (neither the banner
//   words nor a password prompt): a plain device that is ready at once, or
// - nothing at all has arrived for kSilentDevice: a device that never
//   speaks first, or
// - a greeting came (it names the maker, say) but then nothing for
//   kQuietAfterGreeting, and its last words were no password prompt: a
//   device that asks for no login. A prompt keeps the wait, since the
//   password (or the user's answer to the password dialog) is on its way.
// So the wait costs nothing on other devices, and the interface's own
// login keeps its order: password, "Login", "**q", then the first command.
//
// The document's response observer feeds it from the reader threads; the
// window thread arms it; the runner checks the silence. A mutex guards it.
#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <string_view>

#include "scripting/script_flags.h"

namespace lintrova {

class ScriptLoginWait {
 public:
  static constexpr std::chrono::milliseconds kSilentDevice{500};
  static constexpr std::chrono::milliseconds kQuietAfterGreeting{1000};

  explicit ScriptLoginWait(ScriptFlags& flags) : flags_(flags) {}

  // Before the script's TCP/IP connect (window thread).
  void Arm();
  // The connect failed or the run ended.
  void Disarm();
  // Each response chunk, on the thread that delivers it.
  void OnResponse(std::string_view chunk);
  // The runner, while it holds for the connection.
  void CheckSilence();
  // A run that starts while the wait is armed (a connection just made
  // outside the script) holds at its pause gate until the wait ends.
  void HoldIfArmed();
  bool Armed() const;

 private:
  void ReleaseLocked();

  ScriptFlags& flags_;
  mutable std::mutex mutex_;
  // Guarded by mutex_.
  bool armed_ = false;
  bool answered_ = false;
  std::string seen_;  // the end of what arrived since the connect
  ScriptFlags::Clock::time_point armedAt_{};
  ScriptFlags::Clock::time_point lastChunkAt_{};
  bool promptLast_ = false;  // the last chunk held a password prompt
};

}  // namespace lintrova
