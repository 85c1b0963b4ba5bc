// What the panes hand to command entry: typed characters, a string to send
// with its escapes (Paste), and the Last Commands list. The terminal view's
// command entry implements it; until it is attached the panes type into
// nothing. Everything here runs on the window thread.
#pragma once

#include <string>
#include <vector>

namespace lintrova {

class TerminalInput {
 public:
  virtual ~TerminalInput() = default;
  // One character typed into any pane ('\r' for Enter).
  virtual void TypedChar(char ch) = 0;
  // Sends a command string with its %NN and backslash escapes; false when
  // nothing was sent (no connection, empty text).
  virtual bool SendCommandString(const std::string& text) = 0;
  // The Last Commands list, newest first.
  virtual std::vector<std::string> LastCommands() const = 0;
  // Sends entry `index` (0 the newest) exactly as stored.
  virtual void SendLastCommand(int index) = 0;
  // A line entered on the command line under the panes: sent as a command
  // string, and the bytes sent join the Last Commands list. False when
  // nothing was sent.
  virtual bool SendCommandLine(const std::string& text) { return SendCommandString(text); }
};

}  // namespace lintrova
