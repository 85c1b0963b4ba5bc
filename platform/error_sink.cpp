/*
 * Implements the two sinks and the prompt-backed question hook; PromptErrorSink shows each report
 * at once, while ErrorList only stores reports under its mutex, so any thread may report.
 */
#include "platform/error_sink.h"

#include "platform/error_prompt.h"

namespace lintrova {

AskUser AskThrough(UserPrompt& prompt) {
  // The lambda keeps a reference, so the prompt must outlive the returned AskUser.
  return [&prompt](const PromptMessage& question) { return prompt.Show(question) == PromptAnswer::Yes; };
}

void PromptErrorSink::Report(const SystemError& error) { prompt_.Show(ToPrompt(error)); }

void ErrorList::Report(const SystemError& error) {
  std::lock_guard lock(mutex_);
  errors_.push_back(error);
}

std::vector<SystemError> ErrorList::Errors() const {
  std::lock_guard lock(mutex_);
  return errors_;
}

void ErrorList::Clear() {
  std::lock_guard lock(mutex_);
  errors_.clear();
}

}  // namespace lintrova
