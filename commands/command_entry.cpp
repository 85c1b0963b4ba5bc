#include "commands/command_entry.h"

#include <algorithm>

#include "settings/escapes.h"
#include "settings/messages.h"

namespace lintrova {

CommandEntry::CommandEntry(OutgoingLink& connection, TrafficSink& traffic, ErrorSink& errors,
                           LastCommands& lastCommands)
    : connection_(connection), traffic_(traffic), errors_(errors), lastCommands_(lastCommands) {}

void CommandEntry::TypeChar(char ch) {
  if (connection_.state().scriptRunning) {
    errors_.Report(
        StoredMessage(messages::kScriptRunning.id, std::string(messages::kScriptRunning.text), ErrorSeverity::Warning));
    return;
  }
  if (ch == '\t' && autoScroll_ && !autoScroll_->IsOn()) {
    autoScroll_->TurnOn();
    return;
  }
  if (!lineStarted_) {
    lineStarted_ = true;
    lastLine_.clear();
    lineNotSent_.clear();
  }
  lastLine_ += ch;
  const bool widenCr = crToCrLf_ && ch == '\r';
  if (widenCr) lastLine_ += '\n';
  // The character is echoed whatever happens; a line any of whose bytes
  // did not go out is recorded as not sent when it ends.
  if (!connection_.TypedPathOpen() || connection_.state().disconnected) {
    TypedNotSent(kNotSentNoConnection);
    traffic_.EchoTypedChar(ch);
  } else if (ch != '\r') {
    if (!connection_.WriteTypedByte(ch)) TypedNotSent(kNotSentWriteFailed);
    traffic_.EchoTypedChar(ch);
  } else {
    // The line is recorded before its end goes out, so that an answer that
    // comes at once is never recorded before it.
    traffic_.EchoTypedChar(ch);
    if (WriteLineEnd(widenCr)) {
      if (lineNotSent_.empty()) traffic_.CommandWritten();
    } else {
      NotSent(kNotSentWriteFailed, widenCr ? "\r\n" : "\r");
    }
  }
  if (ch != '\r') return;
  lineStarted_ = false;
  if (!lineNotSent_.empty() && notSent_) notSent_(NotSentText(lineNotSent_, lastLine_));
}

bool CommandEntry::WriteLineEnd(bool widenCr) {
  if (!widenCr) return connection_.WriteTypedByte('\r');
  if (connection_.Kind() == CommType::Usb) return connection_.WriteTypedByte('\r') && connection_.WriteTypedByte('\n');
  // Through the write path: in Rarura RS-232 this leaves on the second
  // port while the other typed characters use the first.
  return connection_.WriteBytes("\r\n", 2);
}

void CommandEntry::TypedNotSent(std::string_view reason) {
  if (lineNotSent_.empty()) lineNotSent_ = reason;
  traffic_.MarkTypedLineNotSent(reason);
}

void CommandEntry::NotSent(std::string_view reason, std::string_view bytes) {
  traffic_.ShowNotSent(reason, bytes);
  if (notSent_) notSent_(NotSentText(reason, bytes));
}

// After Disconnect the connection-made flag stays set (so that Reconnect is
// offered); a command string then is refused like one sent before any
// connection, and recorded as not sent instead of being echoed as if it had
// left.
bool CommandEntry::SendCommandString(std::string_view text) {
  if (text.empty()) return false;
  const std::string bytes =
      text.find_first_of("%\\") == std::string_view::npos ? std::string(text) : ExpandEscapes(text);
  if (!connection_.CanSend()) {
    NotSent(kNotSentNoConnection, bytes);
    return false;
  }
  for (size_t offset = 0; offset < bytes.size(); offset += kChunkSize) {
    const std::string_view chunk = std::string_view(bytes).substr(offset, kChunkSize);
    const size_t written = EchoAndWrite(chunk);
    if (written < chunk.size()) {
      // The connection has said why; what would follow the gap is not sent.
      NotSent(kNotSentWriteFailed, std::string_view(bytes).substr(offset + written));
      return true;
    }
  }
  traffic_.CommandWritten();
  return true;
}

// Echoed first, written second: the record holds the command before the
// device can answer it. A write that fails is then marked by the caller.
size_t CommandEntry::EchoAndWrite(std::string_view chunk) {
  traffic_.EchoCommand(chunk.data(), chunk.size());
  size_t written = 0;
  if (connection_.WriteBytes(chunk.data(), chunk.size(), &written)) return chunk.size();
  return std::min(written, chunk.size());
}

void CommandEntry::ResendLastLine() {
  if (!lastLine_.empty()) SendCommandString(lastLine_);
}

bool CommandEntry::SendLastCommand(int item) {
  const auto line = lastCommands_.Item(item);
  if (!line || line->empty()) return false;
  if (!connection_.CanSend()) {
    NotSent(kNotSentNoConnection, *line);
    return false;
  }
  const size_t written = EchoAndWrite(*line);
  if (written < line->size()) NotSent(kNotSentWriteFailed, std::string_view(*line).substr(written));
  else traffic_.CommandWritten();
  return true;
}

bool CommandEntry::HandleRequest(const Request& request) {
  if (request.message != UM_RESEND_LAST_LINE) return false;
  ResendLastLine();
  return true;
}

}  // namespace lintrova
