// The "Enter Password" question of lintrova-cli. Socket reader 1 asks; the
// console loop, which alone reads standard input, hands the typed keys to
// the open question instead of typing them to the device. The terminal is in
// raw mode during a session, so nothing typed is echoed: the password never
// appears on the screen, in the output or in a log.
//
// Enter ends the password, Backspace erases, Ctrl+C, Escape and Ctrl+] cancel.
// When standard input is no terminal there is nobody to ask: the question is
// answered with cancel at once and the user is told to give the password in
// the "/IP=" switch.
#pragma once

#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <optional>
#include <string>

#include "connections/password_prompt.h"

namespace lintrova {

class ConsolePasswordPrompt final : public PasswordPrompt {
 public:
  explicit ConsolePasswordPrompt(std::FILE* out) : out_(out) {}

  // The console loop: whether keys can be asked for at all.
  void SetTerminal(bool terminal);

  // Reader thread: waits for the console loop to feed a whole line.
  std::optional<std::string> AskPassword(std::string_view note) override;
  // Window thread (teardown).
  void CancelPending() override;

  // Console loop: while a question is open, takes typed bytes up to and
  // including the one that ends it; returns how many it took (0 when no
  // question is open).
  size_t Feed(const char* data, size_t length);
  // Console loop: the end of input cancels an open question.
  void InputEnded() { CancelPending(); }
  // A question waits for keys.
  bool Open() {
    std::lock_guard lock(mutex_);
    return open_;
  }

 private:
  void Finish(std::optional<std::string> answer);  // caller holds mutex_

  std::FILE* out_;
  std::mutex mutex_;
  std::condition_variable answered_;
  bool terminal_ = false;              // guarded by mutex_
  bool open_ = false;                  // a question waits; guarded by mutex_
  std::string typed_;                  // guarded by mutex_
  std::optional<std::string> answer_;  // guarded by mutex_
};

}  // namespace lintrova
