/*
 * Turns a script's CONNECT line into a ScriptConnect. The form is chosen on an upper-cased copy of
 * the line with blanks removed, and that copy is also used to count and check fields. Values are
 * cut from the line as written, so the address and password keep their case. A line that cannot be
 * used carries its prompt in error, and ConnectingEcho builds the echo for a connect that goes
 * ahead.
 */
#include "scripting/script_connect.h"

#include <charconv>

#include "settings/command_line.h"
#include "settings/host_address.h"
#include "connections/messages.h"
#include "connections/password.h"
#include "scripting/script_lines.h"
#include "scripting/script_messages.h"

namespace lintrova {

namespace {

namespace m = script_messages;

std::string WithoutBlanks(std::string_view text) {
  std::string out;
  for (char c : text)
    if (c != ' ' && c != '\t') out += c;
  return out;
}

std::string Trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t");
  return std::string(text.substr(first, last - first + 1));
}

// The leading decimal number of the text, as atoi reads it (0 when none).
int LeadingInt(std::string_view text) {
  const std::string t = Trimmed(text);
  int value = 0;
  // from_chars stops at the first non-digit and leaves value at 0 when no number begins the text,
  // so "23x" gives 23 and "x" gives 0.
  std::from_chars(t.data(), t.data() + t.size(), value);
  return value;
}

// One more than the number of commas: "CONNECT:IP=host,23" has 2 fields, and a text without commas
// still counts 1.
size_t CountFields(std::string_view text) {
  size_t fields = 1;
  for (char c : text)
    if (c == ',') ++fields;
  return fields;
}

PromptMessage Error(const MessageText& text, std::string_view argument, PromptIcon icon) {
  return MakePrompt(text, FormatMessage(text.text, argument), icon);
}

ScriptConnect ParseTcpIp(std::string_view line, const std::string& copy) {
  ScriptConnect c;
  c.kind = ScriptConnect::Kind::TcpIp;
  const size_t fields = CountFields(copy);
  // Two fields mean address and port; three add a password.
  if (fields < 2 || fields > 3) {
    c.error = Error(m::kMustBeWithinBeginEnd, line, PromptIcon::Error);
    return c;
  }
  // Fields are cut from the right. In "CONNECT:IP=h,23,pw" the password is "pw" and the port is
  // 23; the address is what follows the last "=" before them.
  std::string_view rest = line;
  if (fields == 3) {
    const auto comma = rest.rfind(',');
    c.password = Trimmed(rest.substr(comma + 1));
    rest = rest.substr(0, comma);
  }
  const auto comma = rest.rfind(',');
  c.port = LeadingInt(rest.substr(comma + 1));
  rest = rest.substr(0, comma);
  const auto equals = rest.rfind('=');
  c.address = Trimmed(equals == std::string_view::npos ? std::string_view() : rest.substr(equals + 1));
  // An IPv6 address is replaced by its normalized form. Any other address must pass
  // IsValidIpAddress or IsValidHostName.
  if (const auto v6 = NormalizeIpv6Address(c.address)) {
    c.address = *v6;  // an extension of ours
  } else if (!IsValidIpAddress(c.address) && !IsValidHostName(c.address)) {
    c.error = Error(messages::kInvalidIpAddress, c.address, PromptIcon::Warning);
    return c;
  }
  // A password that CheckDevicePassword refuses sets a warning, while the parsed target fields
  // stay filled in.
  if (const auto refusal = CheckDevicePassword(c.password))
    c.error = MakePrompt(*refusal, std::string(refusal->text), PromptIcon::Warning);
  return c;
}

ScriptConnect ParseRs232(std::string_view line, const std::string& copy) {
  ScriptConnect c;
  c.kind = ScriptConnect::Kind::Rs232;
  CommandLineOptions parsed;
  // The COM form needs exactly six fields and must pass both COM checks. A spec parsed with
  // raruraRs232 set is refused as well.
  if (CountFields(copy) != 6 || !CountComFields(copy) || !ParseComSpec(copy, parsed) || parsed.raruraRs232) {
    c.error = Error(messages::kInvalidRs232Format, line, PromptIcon::Error);
    return c;
  }
  c.comPort = parsed.comPort;
  c.line = parsed.line;
  return c;
}

}  // namespace

ScriptConnect ParseConnectLine(std::string_view line) {
  const std::string copy = script::Upper(WithoutBlanks(line));
  // ":IP" is tested first, so a line holding both forms is parsed as TCP/IP. Any other line
  // returns a default ScriptConnect with Kind::Other and no error.
  if (script::Contains(copy, ":IP")) return ParseTcpIp(line, copy);
  if (script::Contains(copy, ":COM")) return ParseRs232(line, copy);
  return {};
}

std::string ConnectingEcho(const ScriptConnect& c) {
  if (c.kind == ScriptConnect::Kind::Rs232)
    return FormatMessageArgs(m::kEchoConnectingCom, {c.comPort, LineSettingsText(c.line)});
  return FormatMessage(m::kEchoConnectingIp, c.address);
}

}  // namespace lintrova
