// How the telnet login asks the user for a device password ("Enter
// Password"): a question with a masked text answer, which UserPrompt cannot
// ask. The Qt program answers with its password window, lintrova-cli reads
// the terminal without echo, tests answer from a list.
//
// AskPassword is called on socket reader 1's thread, never while a lock is
// held. CancelPending is called by the teardown on the window thread: a
// question still open must then return nullopt at once, so that the reader
// that asked can end and be joined.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lintrova {

class PasswordPrompt {
 public:
  virtual ~PasswordPrompt() = default;
  // The password as typed, or nullopt when the user cancelled. `note` is
  // empty for the first question; when the device refused the password just
  // sent it says so, and the question shows it above the field.
  virtual std::optional<std::string> AskPassword(std::string_view note) = 0;
  // Answers an open question with "cancel"; later questions are asked again.
  virtual void CancelPending() {}
};

}  // namespace lintrova
