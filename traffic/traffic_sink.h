// The document's entry points for traffic, as the connections, command entry
// and the script runner see them. CLintrovaDoc implements it; tests of the
// connection code record the calls instead.
//
// Safe to call from the window thread, the socket reader threads and the
// script runner thread at once; each side's chunks keep their order.
#pragma once

#include <cstddef>
#include <string_view>

#include "traffic/marker_line.h"

namespace lintrova {

class TrafficSink {
 public:
  virtual ~TrafficSink() = default;
  // The command side: what the program sent (or, in the two-port Rarura
  // modes, what the first port or socket carried).
  virtual void EchoCommand(const char* data, size_t length) = 0;
  // The response side: what the device returned (the second port in Rarura).
  virtual void ShowResponse(const char* data, size_t length) = 0;
  // Local echo of one character typed into the terminal pane.
  virtual void EchoTypedChar(char ch) = 0;
  // Turns a pending typed line into a command record.
  virtual void CommitTypedLine() = 0;
  // A line of the program's own, with the time: a session started, ended or
  // was reset by the device, so that the traffic of successive sessions does
  // not run together and a log shows when the link dropped. Kept as a marker
  // record, shown in the panes and written to the log in the marker shape
  // (traffic/marker_line.h).
  virtual void ShowMarker(std::string_view text) { (void)text; }
  // A command that could not go out (`reason`, e.g. kNotSentNoConnection):
  // recorded as the marker "not sent (reason): text", never as a command.
  virtual void ShowNotSent(std::string_view reason, std::string_view bytes) { ShowMarker(NotSentText(reason, bytes)); }
  // A typed character could not go out: the line being typed is recorded as
  // not sent when it ends, and no latency is measured against it.
  virtual void MarkTypedLineNotSent(std::string_view reason) { (void)reason; }
  // The last byte of the command just recorded has gone out: the latency of
  // its answer runs from here, unless the answer has come already.
  virtual void CommandWritten() {}
};

}  // namespace lintrova
