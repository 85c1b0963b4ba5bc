// An error sink for tests that keeps what the core reports, as values, and
// shows it through a prompt as the front ends do, so that the shown texts
// stand in order among the other messages.
#pragma once

#include <vector>

#include "platform/error_sink.h"
#include "platform/user_prompt.h"

namespace lintrova::testing {

class ShownErrors final : public ErrorSink {
 public:
  explicit ShownErrors(UserPrompt& prompt) : shown_(prompt) {}
  void Report(const SystemError& error) override {
    kept_.Report(error);
    shown_.Report(error);
  }
  std::vector<SystemError> Errors() const { return kept_.Errors(); }

 private:
  ErrorList kept_;
  PromptErrorSink shown_;
};

}  // namespace lintrova::testing
