// Command entry as the panes see it, recording what they hand over.
#pragma once

#include <string>
#include <vector>

#include "commands/terminal_input.h"

namespace lintrova::testing {

class FakeTerminalInput final : public TerminalInput {
 public:
  void TypedChar(char ch) override { typed += ch; }
  bool SendCommandString(const std::string& text) override {
    sent.push_back(text);
    return true;
  }
  std::vector<std::string> LastCommands() const override { return last; }
  void SendLastCommand(int index) override { resent.push_back(index); }

  std::string typed;
  std::vector<std::string> sent;
  std::vector<std::string> last;  // newest first
  std::vector<int> resent;
};

}  // namespace lintrova::testing
