// Where core code hands the errors that arise on their own rather than as
// the answer to a call: a connection lost on a reader thread, a write the
// device took only in part, an interface that closed the session, a log
// write that failed in the background. The core fills a SystemError (the
// peer or path, the system's reason, what was being done, and the program's
// stored text when it has one) and reports it; the front end decides how to
// show it: a box in the window, one line on the console, a list in a test.
//
// Errors that answer a call are returned by that call instead
// (std::optional<SystemError>, Result<T>); questions the core must ask go
// through a hook the front end answers (AskUser), never through a sink.
//
// Report may be called from any thread, with no lock of the caller held.
#pragma once

#include <functional>
#include <mutex>
#include <vector>

#include "platform/system_error.h"
#include "platform/user_prompt.h"

namespace lintrova {

class ErrorSink {
 public:
  virtual ~ErrorSink() = default;
  virtual void Report(const SystemError& error) = 0;
};

// A question the core must ask ("Replace it?"): true for yes. The front end
// answers it (a box in the window, the question's default on the console).
using AskUser = std::function<bool(const PromptMessage& question)>;

// Asks through a prompt: a box in the window, the question's default
// answer on the console; true for Yes.
AskUser AskThrough(UserPrompt& prompt);

// Shows each reported error through a prompt (ToPrompt): how the window and
// the console show what the core reports.
class PromptErrorSink final : public ErrorSink {
 public:
  explicit PromptErrorSink(UserPrompt& prompt) : prompt_(prompt) {}
  void Report(const SystemError& error) override;

 private:
  UserPrompt& prompt_;
};

// Keeps what was reported, in order (for tests and for callers that collect
// errors to show them later).
class ErrorList final : public ErrorSink {
 public:
  void Report(const SystemError& error) override;
  std::vector<SystemError> Errors() const;
  void Clear();

 private:
  mutable std::mutex mutex_;
  std::vector<SystemError> errors_;
};

}  // namespace lintrova
