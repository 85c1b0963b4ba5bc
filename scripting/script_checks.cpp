/*
 * Parses a script's EXPECT and ONFAIL lines, keeps the device's answer to the current QIRC
 * command, and builds a run's check markers and summary. The answer is guarded by a mutex because
 * reader threads and the runner both use it. NewCommand empties the answer and the watched text.
 * OnResponse appends each chunk and, the first time the watched text appears, stamps foundAt_ and
 * notifies the script flags. Found sets or keeps the watched text and returns that stamp.
 */
#include "scripting/script_checks.h"

#include <cstdio>

#include "scripting/script_lines.h"
#include "settings/escapes.h"

namespace lintrova {

namespace {

// At most this many characters of a failed check's escaped answer go into its marker; longer text
// is cut and "..." is appended.
constexpr size_t kMarkerGotChars = 60;

bool AllDigits(std::string_view text) {
  // Nine digits at most, so std::stoi below cannot overflow an int; an empty tail is never a
  // time-out.
  if (text.empty() || text.size() > 9) return false;
  for (const char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

std::string_view TrimLineEnds(std::string_view text) {
  while (!text.empty() && (text.front() == '\r' || text.front() == '\n' || text.front() == ' ')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' ')) text.remove_suffix(1);
  return text;
}

}  // namespace

std::optional<ExpectLine> ParseExpectLine(std::string_view line) {
  const auto equals = line.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  std::string_view value = line.substr(equals + 1);
  ExpectLine expect;
  // Only the last comma counts. In "OK,1,200" the tail "200" is all digits, so the time-out is 200
  // ms and the text is "OK,1". In "A,B" the tail is not digits, so "A,B" is the whole text and the
  // time-out stays at the default.
  const auto comma = value.rfind(',');
  if (comma != std::string_view::npos && AllDigits(value.substr(comma + 1))) {
    expect.timeoutMs = std::stoi(std::string(value.substr(comma + 1)));
    // A time-out out of range rejects the whole line rather than being clamped.
    if (expect.timeoutMs < 1 || expect.timeoutMs > kExpectMaxMs) return std::nullopt;
    value = value.substr(0, comma);
  }
  if (value.empty()) return std::nullopt;
  expect.text = std::string(value);
  expect.bytes = ExpandEscapes(value);
  // A text whose escapes expand to no bytes could not be watched for, so the line is rejected.
  if (expect.bytes.empty()) return std::nullopt;
  return expect;
}

std::optional<bool> ParseOnFailLine(std::string_view line) {
  const auto equals = line.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  const std::string value = script::Upper(line.substr(equals + 1));
  if (value == "STOP") return true;
  if (value == "CONTINUE") return false;
  return std::nullopt;
}

void ScriptAnswers::NewCommand() {
  std::lock_guard lock(mutex_);
  answer_.clear();
  watched_.clear();
  foundAt_.reset();
  commandAt_ = Clock::now();
}

ScriptAnswers::Clock::time_point ScriptAnswers::CommandAt() const {
  std::lock_guard lock(mutex_);
  return commandAt_;
}

void ScriptAnswers::OnResponse(std::string_view chunk) {
  {
    std::lock_guard lock(mutex_);
    answer_.append(chunk);
    lastChunkAt_ = Clock::now();
    // Only the newest kMaxKept bytes are kept; the oldest bytes are dropped.
    if (answer_.size() > kMaxKept) answer_.erase(0, answer_.size() - kMaxKept);
    // Only the first match is stamped, so later chunks leave foundAt_ unchanged and do not notify
    // again.
    if (watched_.empty() || foundAt_ || answer_.find(watched_) == std::string::npos) return;
    foundAt_ = lastChunkAt_;
  }
  // Notify is called after the lock has been released.
  flags_.Notify();
}

std::optional<ScriptAnswers::Clock::time_point> ScriptAnswers::Found(std::string_view text) {
  std::lock_guard lock(mutex_);
  // Asking again for the same text keeps the time already found. A different text restarts the
  // search over what is already kept.
  if (watched_ != text) {
    watched_ = std::string(text);
    foundAt_.reset();
    // Already there: it came with the last chunk at the latest.
    if (answer_.find(watched_) != std::string::npos) foundAt_ = lastChunkAt_;
  }
  return foundAt_;
}

std::string ScriptAnswers::Answer() const {
  std::lock_guard lock(mutex_);
  return answer_;
}

std::string VisibleText(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (const char ch : bytes) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\\') {
      out += "\\\\";
    } else if (c < 0x20 || c > 0x7e) {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      out += hex;
    } else {
      out += ch;
    }
  }
  return out;
}

std::string CheckMarker(const ScriptCheck& check) {
  if (check.passed)
    return "\r\n--- PASS " + check.expected + " after " + std::to_string(check.elapsedMs) + " ms ---\r\n";
  // Line ends and spaces are trimmed before escaping, so a trailing "\r\n" does not use up the
  // shown characters.
  std::string got = VisibleText(TrimLineEnds(check.got));
  if (got.size() > kMarkerGotChars) got = got.substr(0, kMarkerGotChars) + "...";
  return "\r\n--- FAIL expected \"" + check.expected + "\" within " + std::to_string(check.timeoutMs) + " ms, got \"" +
         got + "\" ---\r\n";
}

std::string CheckSummary(const std::vector<ScriptCheck>& checks) {
  size_t passed = 0;
  // With three of four passed this gives "3 of 4 checks passed". The singular is used only for
  // exactly one check, and an empty list gives "0 of 0 checks passed".
  for (const auto& c : checks) passed += c.passed ? 1 : 0;
  return std::to_string(passed) + " of " + std::to_string(checks.size()) + (checks.size() == 1 ? " check" : " checks") +
         " passed";
}

}  // namespace lintrova
