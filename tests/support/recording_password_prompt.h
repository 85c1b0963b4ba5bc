// A PasswordPrompt for tests: answers from a list (nullopt = cancel; an
// empty list cancels too) and counts the questions.
#pragma once

#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "connections/password_prompt.h"

namespace lintrova::testing {

class RecordingPasswordPrompt final : public PasswordPrompt {
 public:
  std::optional<std::string> AskPassword(std::string_view note) override {
    std::lock_guard lock(mutex_);
    ++asked_;
    notes_.emplace_back(note);
    if (answers_.empty()) return std::nullopt;
    auto answer = answers_.front();
    answers_.pop_front();
    return answer;
  }
  void Queue(std::optional<std::string> answer) {
    std::lock_guard lock(mutex_);
    answers_.push_back(std::move(answer));
  }
  int Asked() const {
    std::lock_guard lock(mutex_);
    return asked_;
  }
  // The note of each question, in order.
  std::vector<std::string> Notes() const {
    std::lock_guard lock(mutex_);
    return notes_;
  }

 private:
  mutable std::mutex mutex_;
  std::deque<std::optional<std::string>> answers_;
  int asked_ = 0;
  std::vector<std::string> notes_;
};

}  // namespace lintrova::testing
