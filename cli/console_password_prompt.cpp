/*
 * Lets a reader thread block in AskPassword while the console loop feeds it the keys typed on the
 * terminal. Both sides meet under one mutex, and Finish ends the question by storing the answer,
 * clearing open_ and waking the waiter.
 */
#include "cli/console_password_prompt.h"

#include "connections/telnet_messages.h"

namespace lintrova {
namespace {

constexpr char kEnter = '\r', kLineFeed = '\n', kCtrlC = 0x03, kEscape = 0x1B, kCtrlBracket = 0x1D;
constexpr char kBackspace = 0x08, kDelete = 0x7F;
// Keys beyond this are not kept; the length check refuses the password anyway.
constexpr size_t kMaxTyped = 64;

}  // namespace

void ConsolePasswordPrompt::SetTerminal(bool terminal) {
  std::lock_guard lock(mutex_);
  terminal_ = terminal;
}

std::optional<std::string> ConsolePasswordPrompt::AskPassword(std::string_view note) {
  std::unique_lock lock(mutex_);
  if (!note.empty()) std::fprintf(out_, "lintrova-cli: %s\n", std::string(note).c_str());
  if (!terminal_) {
    std::fprintf(out_,
                 "lintrova-cli: the device asks for a password and standard input is no terminal; "
                 "give it in the switch: /IP=address,port,password\n");
    std::fflush(out_);
    return std::nullopt;
  }
  std::fprintf(out_, "%s ", std::string(messages::kPasswordLabel.text).c_str());
  std::fflush(out_);
  open_ = true;
  typed_.clear();
  answer_.reset();
  // The wait releases the mutex, so Feed and CancelPending can run and end the question. The
  // answer is moved out afterwards so the next question starts empty.
  answered_.wait(lock, [&] { return !open_; });
  std::fprintf(out_, "\n");
  std::fflush(out_);
  auto answer = std::move(answer_);
  answer_.reset();
  return answer;
}

void ConsolePasswordPrompt::CancelPending() {
  std::lock_guard lock(mutex_);
  if (open_) Finish(std::nullopt);
}

void ConsolePasswordPrompt::Finish(std::optional<std::string> answer) {
  answer_ = std::move(answer);
  typed_.assign(typed_.size(), '\0');  // do not leave the keys in memory longer than needed
  typed_.clear();
  open_ = false;
  answered_.notify_all();
}

size_t ConsolePasswordPrompt::Feed(const char* data, size_t length) {
  std::lock_guard lock(mutex_);
  for (size_t i = 0; i < length; ++i) {
    // Returns how many bytes the question used, the ending key included, so the caller can pass
    // the rest on: given "ab\rcd" it returns 3.
    if (!open_) return i;
    const char c = data[i];
    if (c == kEnter || c == kLineFeed) {
      Finish(typed_);
    } else if (c == kCtrlC || c == kEscape || c == kCtrlBracket) {
      Finish(std::nullopt);
    } else if (c == kBackspace || c == kDelete) {
      if (!typed_.empty()) typed_.pop_back();
    } else if (typed_.size() < kMaxTyped) {
      typed_ += c;
    }
    if (!open_) return i + 1;
  }
  return length;
}

}  // namespace lintrova
