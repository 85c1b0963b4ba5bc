// The answers a script checks (EXPECT, an extension of ours): what the
// device said since the last QIRC command went out, and the result of each
// check, from which the run's markers and reports are made.
//
// ScriptAnswers is fed by the document's response observer on the reader
// threads; the window thread starts a new answer just before it writes a
// QIRC command; the runner waits on the script flags until the text it
// expects has arrived. Nothing here belongs to one connection or one run,
// so a run on several devices keeps one ScriptAnswers and one list of
// ScriptCheck per device.
#pragma once

#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scripting/script_flags.h"

namespace lintrova {

// One EXPECT line and how it went.
struct ScriptCheck {
  int line = 0;          // the line number in the script file (0 when unknown)
  std::string command;   // the QIRC line the answer belongs to (empty before any)
  std::string expected;  // as written in the script
  int timeoutMs = 0;
  bool passed = false;
  long long elapsedMs = 0;  // from the command's last byte to the answer (or the time-out)
  std::string got;          // what had arrived, raw bytes (on failure)
};

// EXPECT=text[,ms]: the text (escapes expanded) and the time-out. The
// time-out is the number after the last comma when that is all digits, so
// a text may hold commas. nullopt when the line is not a valid EXPECT.
struct ExpectLine {
  std::string text;   // as written
  std::string bytes;  // escapes expanded
  int timeoutMs = 5000;
};
inline constexpr int kExpectDefaultMs = 5000;
inline constexpr int kExpectMaxMs = 600000;
std::optional<ExpectLine> ParseExpectLine(std::string_view line);

// ONFAIL=STOP|CONTINUE (any case): true for STOP; nullopt when neither.
std::optional<bool> ParseOnFailLine(std::string_view line);

class ScriptAnswers {
 public:
  using Clock = std::chrono::steady_clock;
  // At most this much of an answer is kept (its beginning is dropped).
  static constexpr size_t kMaxKept = 64 * 1024;

  explicit ScriptAnswers(ScriptFlags& flags) : flags_(flags) {}

  // Window thread, just before a QIRC command is written: a new answer.
  void NewCommand();
  // Reader threads: a response chunk.
  void OnResponse(std::string_view chunk);
  // Runner: the time the answer first held `text`, if it does.
  std::optional<Clock::time_point> Found(std::string_view text);
  // Runner: the answer so far.
  std::string Answer() const;
  // When the last NewCommand was called: just before the command's first
  // byte went out. A device on loopback may answer before the window
  // thread has finished echoing the command, so the time an answer took is
  // counted from here.
  Clock::time_point CommandAt() const;

 private:
  ScriptFlags& flags_;
  mutable std::mutex mutex_;
  // Guarded by mutex_.
  std::string answer_;
  std::string watched_;                       // the text the runner waits for
  std::optional<Clock::time_point> foundAt_;  // when answer_ first held watched_
  Clock::time_point lastChunkAt_{};
  Clock::time_point commandAt_{};
};

// A device's bytes made readable on one line: control bytes and bytes
// above 0x7e become "\r", "\n", "\t" or "\xNN"; a backslash is doubled.
std::string VisibleText(std::string_view bytes);

// The markers echoed into the traffic display and the log.
std::string CheckMarker(const ScriptCheck& check);
// "3 of 4 checks passed"
std::string CheckSummary(const std::vector<ScriptCheck>& checks);

}  // namespace lintrova
