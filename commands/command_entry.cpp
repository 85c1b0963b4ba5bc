#include "commands/command_entry.h"

#include "settings/escapes.h"
#include "settings/messages.h"

namespace lintrova {

CommandEntry::CommandEntry(OutgoingLink& connection, TrafficSink& traffic, UserPrompt& prompt,
                           LastCommands& lastCommands)
    : connection_(connection), traffic_(traffic), prompt_(prompt), lastCommands_(lastCommands) {}

void CommandEntry::TypeChar(char ch) {
  if (connection_.state().scriptRunning) {
    prompt_.Show(
        MakePrompt(messages::kScriptRunning, std::string(messages::kScriptRunning.text), PromptIcon::Warning));
    return;
  }
  if (ch == '\t' && autoScroll_ && !autoScroll_->IsOn()) {
    autoScroll_->TurnOn();
    return;
  }
  if (!lineStarted_) {
    lineStarted_ = true;
    lastLine_.clear();
  }
  lastLine_ += ch;
  const bool widenCr = crToCrLf_ && ch == '\r';
  if (widenCr) lastLine_ += '\n';
  if (connection_.TypedPathOpen()) {
    if (!widenCr) {
      connection_.WriteTypedByte(ch);
    } else if (connection_.Kind() == CommType::Usb) {
      connection_.WriteTypedByte('\r');
      connection_.WriteTypedByte('\n');
    } else {
      // Through the write path: in Rarura RS-232 this leaves on the second
      // port while the other typed characters use the first.
      connection_.WriteBytes("\r\n", 2);
    }
  }
  traffic_.EchoTypedChar(ch);
  if (ch == '\r') lineStarted_ = false;
}

// After Disconnect the connection-made flag stays set (so that Reconnect is
// offered); a command string then is refused like one sent before any
// connection, instead of being echoed as if it had left.
bool CommandEntry::SendCommandString(std::string_view text) {
  const ConnectionState& state = connection_.state();
  if (!state.connectionMade || state.disconnected || text.empty()) return false;
  const std::string bytes = text.find_first_of("%\\") == std::string_view::npos ? std::string(text)
                                                                                 : ExpandEscapes(text);
  for (size_t offset = 0; offset < bytes.size(); offset += kChunkSize)
    if (!WriteAndEcho(bytes.substr(offset, kChunkSize))) break;
  return true;
}

// Written first, echoed second: the echo records exactly the bytes written.
// A chunk the device did not take whole ends the command (the connection has
// said why): what would follow the gap is not sent.
bool CommandEntry::WriteAndEcho(const std::string& chunk) {
  size_t written = 0;
  const bool whole = connection_.WriteBytes(chunk.data(), chunk.size(), &written);
  if (written > 0) traffic_.EchoCommand(chunk.data(), written);
  return whole;
}

void CommandEntry::ResendLastLine() {
  if (!lastLine_.empty()) SendCommandString(lastLine_);
}

bool CommandEntry::SendLastCommand(int item) {
  const auto line = lastCommands_.Item(item);
  if (!line || line->empty()) return false;
  traffic_.EchoCommand(line->data(), line->size());
  connection_.WriteBytes(line->data(), line->size());
  return true;
}

bool CommandEntry::HandleRequest(const Request& request) {
  if (request.message != UM_RESEND_LAST_LINE) return false;
  ResendLastLine();
  return true;
}

}  // namespace lintrova
