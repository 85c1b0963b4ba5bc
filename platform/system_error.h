// The one error value of file and connection operations: the path (or, for
// a connection, the peer: "host:port", a device path), the system's error
// number and what was being done, so that a message names all three
// ("Cannot write /home/x/log.txt: No space left on device"). A refusal that
// no error number describes well (a socket where a file was expected)
// carries its own reason.
//
// Where the program has a stored text of its own for a failure (the message
// box the user knows, with its string-table number), the error carries that
// text too, and Message() gives it unchanged; the front ends never compose
// texts, they only show Message() (a box in the window, one line on the
// console; see error_prompt.h). The same value, with a severity
// below Error, carries the warnings and notes an operation returns beside
// its result.
//
// Core code returns these values and never shows them: an operation that
// only succeeds or fails returns std::optional<SystemError> (nullopt on
// success), one that yields a value returns Result<T>, one that can end in
// several messages returns them as a list, in the order they are to be shown.
#pragma once

#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace lintrova {

enum class ErrorSeverity { Information, Warning, Error };

struct SystemError {
  std::string path;    // the file, or a connection's peer
  int error = 0;       // errno; 0 when `detail` says why
  std::string what;    // what was being done, a verb phrase: "write", "replace"
  std::string detail;  // the reason when it is not the system's text of `error`
  // The program's own text for this failure, ready to show, and its number
  // in the string table (0 for fixed texts); empty when there is none.
  std::string text = {};
  int textId = 0;
  ErrorSeverity severity = ErrorSeverity::Error;

  // The system's text of `error` ("Permission denied"), or `detail`.
  std::string Reason() const;
  // The user's text: `text` when set, else "Cannot <what> <path>: <reason>".
  std::string Message() const;
};

// A failure (or warning, or note) with the program's own text for it.
inline SystemError StoredMessage(int textId, std::string text, ErrorSeverity severity, std::string path = {}) {
  SystemError message{std::move(path), 0, {}, {}};
  message.text = std::move(text);
  message.textId = textId;
  message.severity = severity;
  return message;
}

// A value or the error that prevented it, with the warnings and notes that
// came along either way (`warnings`, in the order they arose).
template <class T>
class Result {
 public:
  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}            // NOLINT: implicit by design
  Result(SystemError error) : state_(std::in_place_index<1>, std::move(error)) {}  // NOLINT

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }
  T& value() { return std::get<0>(state_); }
  const T& value() const { return std::get<0>(state_); }
  T& operator*() { return value(); }
  const T& operator*() const { return value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  const SystemError& error() const { return std::get<1>(state_); }

  std::vector<SystemError> warnings;

 private:
  std::variant<T, SystemError> state_;
};

}  // namespace lintrova
