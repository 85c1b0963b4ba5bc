/*
 * Implements the two prompt front ends. ConsolePrompt writes each message to its stream and
 * answers with the message's default; when a prefix is set, the message is first flattened to one
 * line. RecordingPrompt stores each message and hands out queued answers in order. Each object
 * guards its calls with its own mutex, so Show calls from several threads do not interleave on one
 * object.
 */
#include "platform/user_prompt.h"

#include "platform/console_colour.h"

namespace lintrova {

ConsolePrompt::ConsolePrompt(std::ostream& out, bool colour, std::string prefix)
    : out_(out), colour_(colour), prefix_(std::move(prefix)) {}

// Drops line breaks and tabs, putting one blank where a run of them stood between text. For
// example, "Stop\r\n\tnow " becomes "Stop now", and "\nHi" becomes "Hi" because no blank is added
// before the first character.
std::string OneLine(const std::string& text) {
  std::string line;
  bool gap = false;
  for (const char c : text) {
    if (c == '\n' || c == '\r' || c == '\t') {
      gap = true;
      continue;
    }
    if (gap && !line.empty() && line.back() != ' ') line += ' ';
    gap = false;
    line += c;
  }
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

PromptAnswer ConsolePrompt::Show(const PromptMessage& message) {
  std::lock_guard lock(mutex_);
  const bool error = message.icon == PromptIcon::Error, warning = message.icon == PromptIcon::Warning;
  // Without a prefix the text goes out untouched, line breaks included; only the prefixed form is
  // flattened.
  const std::string text = prefix_.empty() ? message.text : prefix_ + " " + OneLine(message.text);
  if (colour_ && (error || warning))
    out_ << Coloured(text, error ? ConsoleColour::Red : ConsoleColour::Yellow) << '\n' << std::flush;
  else out_ << text << '\n' << std::flush;
  return message.defaultAnswer;
}

PromptAnswer RecordingPrompt::Show(const PromptMessage& message) {
  std::lock_guard lock(mutex_);
  messages_.push_back(message);
  // Queued answers leave in the order QueueAnswer added them; once the queue is empty, each
  // message gets its own default.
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
