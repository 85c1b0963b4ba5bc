// The status line of lintrova-cli: every new status text is printed on
// standard error as "lintrova-cli: <text>"; the title adds nothing a
// console shows.
//
// Each thing is said once, the cause before its consequence: the status
// "Disconnected" is not printed (the failure's message says why, and the
// session says "the connection has ended" after it), and a message that only repeats the status
// line just printed ("Failed to connect to 127.0.0.1" after "Failed to
// connect to 127.0.0.1 on Port 2399: Connection refused") is not printed
// again (ConsoleMessagePrompt).
#pragma once

#include <mutex>
#include <string>

#include "platform/user_prompt.h"
#include "traffic/pane_output.h"

namespace lintrova {

class ConsoleWindowStatus final : public WindowStatus {
 public:
  void SetStatusText(int part, std::string_view text) override;
  void SetTitle(std::string_view) override {}
  std::string Current() const;
  // True when `line` only repeats the status line printed last.
  bool Repeats(const std::string& line) const;

 private:
  mutable std::mutex mutex_;
  std::string status_;   // guarded by mutex_
  std::string printed_;  // the status line printed last; guarded by mutex_
};

// The console's prompt: one line each, "lintrova-cli:" first, and nothing
// that the status line has just said.
class ConsoleMessagePrompt final : public UserPrompt {
 public:
  ConsoleMessagePrompt(std::ostream& out, bool colour, const ConsoleWindowStatus& status)
      : inner_(out, colour, "lintrova-cli:"), status_(status) {}
  PromptAnswer Show(const PromptMessage& message) override {
    if (status_.Repeats(OneLine(message.text))) return message.defaultAnswer;
    return inner_.Show(message);
  }

 private:
  ConsolePrompt inner_;
  const ConsoleWindowStatus& status_;
};

}  // namespace lintrova
