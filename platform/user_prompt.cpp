#include "platform/user_prompt.h"

#include "platform/console_colour.h"

namespace lintrova {

ConsolePrompt::ConsolePrompt(std::ostream& out, bool colour) : out_(out), colour_(colour) {}

PromptAnswer ConsolePrompt::Show(const PromptMessage& message) {
  std::lock_guard lock(mutex_);
  const bool error = message.icon == PromptIcon::Error, warning = message.icon == PromptIcon::Warning;
  if (colour_ && (error || warning))
    out_ << Coloured(message.text, error ? ConsoleColour::Red : ConsoleColour::Yellow) << '\n' << std::flush;
  else
    out_ << message.text << '\n' << std::flush;
  return message.defaultAnswer;
}

PromptAnswer RecordingPrompt::Show(const PromptMessage& message) {
  std::lock_guard lock(mutex_);
  messages_.push_back(message);
  if (answers_.empty()) return message.defaultAnswer;
  const PromptAnswer answer = answers_.front();
  answers_.erase(answers_.begin());
  return answer;
}

void RecordingPrompt::QueueAnswer(PromptAnswer answer) {
  std::lock_guard lock(mutex_);
  answers_.push_back(answer);
}

std::vector<PromptMessage> RecordingPrompt::Messages() const {
  std::lock_guard lock(mutex_);
  return messages_;
}

void RecordingPrompt::Clear() {
  std::lock_guard lock(mutex_);
  messages_.clear();
  answers_.clear();
}

}  // namespace lintrova
