// Command entry: what the user types, pastes or recalls becomes bytes on the
// active connection.
// - Typed characters are sent at once, one byte each (a terminal, not a line
//   editor); CR may be widened to CR LF.
// - Command strings (paste, the Up-arrow repeat, shortcut keys, hex strings,
//   script lines) go through SendCommandString: escapes expanded, written in
//   chunks of at most 254 bytes.
// - Last Commands items are echoed and written exactly as stored.
//
// The record tells what passed, in the order it passed: a command is
// recorded before its bytes go (so an answer that comes at once never
// precedes it), and what could not go out (no connection, a failed write)
// is recorded as not sent instead of as a command. A typed line ends with
// its line end: that is when it counts as sent.
//
// Everything here runs on the window thread (the console front end's loop).
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "traffic/last_commands.h"
#include "commands/outgoing_link.h"
#include "platform/request_queue.h"
#include "platform/error_sink.h"
#include "traffic/traffic_sink.h"

namespace lintrova {

// The panes' automatic scrolling, as far as typing cares: a Tab typed while
// it is off turns it back on instead of being sent.
class AutoScrollSwitch {
 public:
  virtual ~AutoScrollSwitch() = default;
  virtual bool IsOn() const = 0;
  virtual void TurnOn() = 0;
};

class CommandEntry {
 public:
  static constexpr size_t kChunkSize = 254;

  // `errors` hears of what the user tried that was refused (typing while a
  // script runs).
  CommandEntry(OutgoingLink& connection, TrafficSink& traffic, ErrorSink& errors, LastCommands& lastCommands);

  // The "CR->CR-LF (command)" option ("CarRtnLnFeed").
  void SetCrToCrLf(bool on) { crToCrLf_ = on; }
  bool CrToCrLf() const { return crToCrLf_; }
  // Null: scrolling counts as always on.
  void SetAutoScroll(AutoScrollSwitch* autoScroll) { autoScroll_ = autoScroll; }
  // Told "not sent (reason): text" for each command or typed line that
  // could not go out (the console says so on standard error).
  using NotSentHandler = std::function<void(const std::string& text)>;
  void SetNotSentHandler(NotSentHandler handler) { notSent_ = std::move(handler); }

  // One character typed into a pane.
  void TypeChar(char ch);
  // False (and nothing sent) while no connection is made, after Disconnect,
  // or for empty text.
  bool SendCommandString(std::string_view text);
  // UM_RESEND_LAST_LINE: the last typed line again, if there is one.
  void ResendLastLine();
  // Last Commands item k (1 the newest): echoed, then written as stored.
  bool SendLastCommand(int item);
  // UM_RESEND_LAST_LINE; false for any other request.
  bool HandleRequest(const Request& request);

  // The bytes of the line being typed, or of the last complete one.
  const std::string& LastLine() const { return lastLine_; }

 private:
  // Echoes then writes one chunk; the count of bytes written.
  size_t EchoAndWrite(std::string_view chunk);
  void NotSent(std::string_view reason, std::string_view bytes);
  void TypedNotSent(std::string_view reason);
  bool WriteLineEnd(bool widenCr);

  OutgoingLink& connection_;
  TrafficSink& traffic_;
  ErrorSink& errors_;
  LastCommands& lastCommands_;
  AutoScrollSwitch* autoScroll_ = nullptr;
  bool crToCrLf_ = false;
  bool lineStarted_ = false;
  std::string lineNotSent_;  // why the line being typed did not go out, or empty
  NotSentHandler notSent_;
  std::string lastLine_;
};

}  // namespace lintrova
