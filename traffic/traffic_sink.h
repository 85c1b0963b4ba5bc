// The document's entry points for traffic, as the connections, command entry
// and the script runner see them. CLintrovaDoc implements it; tests of the
// connection code record the calls instead.
//
// Safe to call from the window thread, the socket reader threads and the
// script runner thread at once; each side's chunks keep their order.
#pragma once

#include <cstddef>
#include <string_view>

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
  // A line of the program's own in the panes, with the time: a session
  // started, ended or was reset by the device, so that the traffic of
  // successive sessions does not run together. Not a traffic record and not
  // logged (lintrova-cli tells the same on standard error).
  virtual void ShowMarker(std::string_view text) { (void)text; }
};

}  // namespace lintrova
