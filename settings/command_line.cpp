#include "settings/command_line.h"
#include "settings/host_address.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <vector>

namespace lintrova {
namespace {

std::string Upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

std::string WithoutBlanks(std::string_view text) {
  std::string out;
  for (char c : text)
    if (c != ' ' && c != '\t') out += c;
  return out;
}

bool Contains(const std::string& upper, std::string_view what) { return upper.find(what) != std::string::npos; }

// The decimal value of the leading digits, 0 when there are none.
int LeadingNumber(std::string_view text) {
  long value = 0;
  for (char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c))) break;
    value = value * 10 + (c - '0');
    if (value > 1'000'000) break;  // far beyond any port; stop before overflow
  }
  return static_cast<int>(value);
}

// A TCP port is a number from 1 to 65535; anything else would only fail
// when the connection is made.
bool IsTcpPort(int port) { return port >= 1 && port <= 65535; }

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// A field's token: its first blank-delimited word, so a following switch
// ("N /NOPOPUP") does not spoil it, while a switch glued to it does.
std::string_view FieldToken(std::string_view field) {
  field = Trimmed(field);
  return field.substr(0, field.find_first_of(" \t"));
}

CommandLineError MakeError(const MessageText& message, PromptIcon icon, const std::string& line) {
  return {message, icon, FormatMessage(message.text, line)};
}

// One switch of the line: from its "/" up to the next switch. Values are
// read from their own switch only, so a password or a handshake field never
// takes in the switches that follow it.
struct Switch {
  std::string name;  // upper case, e.g. "IP", "COM", "RARURA"
  std::string text;  // as typed, from the "/" on, trailing blanks removed
  size_t start = 0;  // where the "/" stands in the line
};

constexpr std::string_view kSwitchNames[] = {"IP", "COM", "RARURA", "NOPOPUP", "NOCOLOR", "QUORIL", "HELP", "?"};

// The switch name that starts at `upper[at]` (just after a "/"), if any.
std::optional<std::string_view> SwitchNameAt(const std::string& upper, size_t at) {
  for (std::string_view name : kSwitchNames)
    if (upper.compare(at, name.size(), name) == 0) return name;
  return std::nullopt;
}

// A switch starts at a "/" that opens the line or follows a blank and is
// followed by a switch name; a "/" glued to a value belongs to that value.
std::vector<Switch> SplitSwitches(const std::string& line, const std::string& upper) {
  std::vector<size_t> starts;
  std::vector<std::string_view> names;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] != '/' || (i > 0 && line[i - 1] != ' ' && line[i - 1] != '\t')) continue;
    if (const auto name = SwitchNameAt(upper, i + 1)) {
      starts.push_back(i);
      names.push_back(*name);
    }
  }
  std::vector<Switch> switches;
  for (size_t n = 0; n < starts.size(); ++n) {
    const size_t end = n + 1 < starts.size() ? starts[n + 1] : line.size();
    const std::string_view text = std::string_view(line).substr(starts[n], end - starts[n]);
    switches.push_back({std::string(names[n]), std::string(Trimmed(text)), starts[n]});
  }
  return switches;
}

const Switch* FindSwitch(const std::vector<Switch>& switches, std::string_view name) {
  for (const Switch& s : switches)
    if (s.name == name) return &s;
  return nullptr;
}

// The "/IP=" specification, read from its own switch; returns the failing
// message, if any. `rarura` is the "/RARURA=" switch when one was given.
std::optional<CommandLineError> ParseIpSpec(const std::string& line, const std::string& spec, const Switch* rarura,
                                            CommandLineOptions& o) {
  const std::string upper = Upper(spec);
  const auto firstComma = spec.find(',');
  const auto lastComma = spec.rfind(',');
  std::string work;
  if (firstComma == lastComma) {
    const std::string s = WithoutBlanks(upper);
    const auto comma = s.find(',');
    if (comma != std::string::npos && comma > 0) {
      o.telnetPort = LeadingNumber(std::string_view(s).substr(comma + 1));
      work = s.substr(0, comma);
    } else {
      o.telnetPort = 23;
      work = s;
    }
    o.passwordGiven = false;
  } else {
    const std::string s = WithoutBlanks(spec);  // the password keeps its case
    const auto last = s.rfind(',');
    o.password = s.substr(last + 1);
    o.passwordGiven = true;
    work = s.substr(0, last);
    const auto portComma = work.rfind(',');
    o.telnetPort = portComma == std::string::npos ? 0 : LeadingNumber(std::string_view(work).substr(portComma + 1));
    if (o.telnetPort == 0) o.telnetPort = 23;
    if (portComma != std::string::npos) work.resize(portComma);
  }
  if (!IsTcpPort(o.telnetPort)) return MakeError(messages::kPortOutOfRange, PromptIcon::Warning, line);
  const auto eq = work.rfind('=');
  if (eq == std::string::npos) return MakeError(messages::kIncompleteCommand, PromptIcon::Warning, line);
  std::string address = work.substr(eq + 1);
  address = address.substr(0, address.find_first_of(" \t/"));
  // An IPv6 address (an extension of ours, "[::1]" or "::1") is kept in
  // its normal form without brackets.
  if (const auto v6 = NormalizeIpv6Address(address)) {
    address = *v6;
  } else if (!IsValidIpAddress(address) && !IsValidHostName(address)) {
    return MakeError(messages::kInvalidIpAddress, PromptIcon::Warning, line);
  }
  o.address = address;
  o.tcpip = true;

  if (rarura) {
    const std::string s = WithoutBlanks(Upper(rarura->text));
    const auto eq2 = s.rfind('=');
    if (eq2 == std::string::npos) return MakeError(messages::kIncompleteCommand, PromptIcon::Warning, line);
    o.raruraTelnetPort = LeadingNumber(std::string_view(s).substr(eq2 + 1));
    if (!IsTcpPort(o.raruraTelnetPort)) return MakeError(messages::kPortOutOfRange, PromptIcon::Warning, line);
    o.raruraTcpip = true;
  }
  return std::nullopt;
}

// The "/COM" specification, read from its own switch and the "/RARURA="
// switch that follows it.
std::optional<CommandLineError> ParseRs232Spec(const std::string& line, const std::string& spec, const Switch* rarura,
                                               CommandLineOptions& o) {
  std::string upper = Upper(spec);
  if (rarura) {
    if (rarura->text.find('=') == std::string::npos)
      return MakeError(messages::kIncompleteCommand, PromptIcon::Warning, line);
    upper += " " + Upper(rarura->text);
  }
  if (!CountComFields(WithoutBlanks(upper)) || !ParseComSpec(upper, o))
    return MakeError(messages::kInvalidRs232Format, PromptIcon::Error, line);
  // "/COM/srv/av/Projector1,...": a device path keeps its case. The upper
  // copy has the typed text's length, so the port stands at the same place.
  if (o.comPort.size() > 4 && o.comPort[3] == '/') {
    const size_t at = upper.find(o.comPort);
    o.comPort = spec.substr(at + 3, o.comPort.size() - 3);
  }
  o.rs232 = true;
  return std::nullopt;
}

// A baud rate outside the table, written as plain digits: its nearest table
// index, with the rate itself in `customBaud`.
std::optional<int> CustomBaudIndex(std::string_view token, int& customBaud) {
  if (token.empty() || token.size() > 7) return std::nullopt;
  int rate = 0;
  for (char c : token) {
    if (c < '0' || c > '9') return std::nullopt;
    rate = rate * 10 + (c - '0');
  }
  int index = 0;
  if (!BaudFromNumber(rate, index, customBaud)) return std::nullopt;
  return index;
}

}  // namespace

bool CountComFields(std::string_view text) {
  int pieces = 0;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && text[i] == ',') ++i;
    if (i >= text.size()) break;
    ++pieces;
    while (i < text.size() && text[i] != ',') ++i;
  }
  return pieces == 6;
}

bool ParseComSpec(std::string_view text, CommandLineOptions& o) {
  std::string_view spec = text;
  if (const auto rarura = text.find(" /RARURA"); rarura != std::string_view::npos) {
    const std::string_view after = text.substr(rarura + 8);
    if (const auto eq = after.rfind('='); eq != std::string_view::npos) {
      const std::string_view port2 = FieldToken(after.substr(eq + 1));
      if (port2.size() < 4 || port2.substr(0, 3) != "COM") return false;
      o.comPort2 = std::string(port2);
      o.raruraRs232 = true;
      spec = text.substr(0, rarura);
    }
  }
  std::optional<int> (*const lookups[])(std::string_view) = {HandshakeIndexFromToken, StopBitsIndexFromToken,
                                                             DataBitsIndexFromToken, ParityIndexFromToken,
                                                             BaudIndexFromToken};
  int values[5] = {};
  int customBaud = 0;
  for (int field = 0; field < 5; ++field) {
    const auto comma = spec.rfind(',');
    if (comma == std::string_view::npos) return false;
    const std::string_view token = FieldToken(spec.substr(comma + 1));
    auto value = lookups[field](token);
    if (!value && field == 4) value = CustomBaudIndex(token, customBaud);
    if (!value) return false;
    values[field] = *value;
    spec = spec.substr(0, comma);
  }
  const auto com = spec.find("COM");
  if (com == std::string_view::npos) return false;
  const std::string_view port = FieldToken(spec.substr(com));
  if (port.size() < 4) return false;
  o.comPort = std::string(port);
  o.line = {values[4], values[3], values[2], values[1], values[0], customBaud};
  return true;
}

CommandLineResult ParseCommandLine(const std::string& line) {
  CommandLineResult result;
  CommandLineOptions& o = result.options;
  const std::string upper = Upper(line);
  o.noPopup = Contains(upper, "/NOPOPUP");
  o.noColor = Contains(upper, "/NOCOLOR");
  if (Contains(upper, "/HELP") || Contains(upper, "/?")) {
    o.help = true;
    return result;
  }
  o.maker = Contains(upper, "/QUORIL");
  const std::vector<Switch> switches = SplitSwitches(line, upper);
  const Switch* rarura = FindSwitch(switches, "RARURA");
  if (const Switch* ip = FindSwitch(switches, "IP")) {
    if ((result.error = ParseIpSpec(line, ip->text, rarura, o))) return result;
  }
  if (const Switch* com = FindSwitch(switches, "COM")) {
    if ((result.error = ParseRs232Spec(line, com->text, rarura, o))) return result;
  }
  return result;
}

std::vector<std::string> IgnoredCommandLineText(const std::string& line) {
  std::vector<std::string> ignored;
  const std::string upper = Upper(line);
  if (Contains(upper, "/HELP") || Contains(upper, "/?")) return ignored;
  const std::vector<Switch> switches = SplitSwitches(line, upper);
  const auto addWords = [&ignored](std::string_view text) {
    text = Trimmed(text);
    if (!text.empty()) ignored.emplace_back(text);
  };
  // Before the first switch.
  const size_t first = switches.empty() ? line.size() : switches.front().start;
  addWords(std::string_view(line).substr(0, first));
  const bool connection = FindSwitch(switches, "IP") || FindSwitch(switches, "COM");
  for (const Switch& s : switches) {
    const std::string_view text = s.text;
    const std::string_view afterName = text.substr(1 + s.name.size());
    if (s.name == "NOPOPUP" || s.name == "NOCOLOR" || s.name == "QUORIL") {
      addWords(afterName);
    } else if (s.name == "RARURA" && !connection) {
      ignored.push_back(s.text);
    } else if (s.name == "RARURA" || s.name == "COM" ||
               (s.name == "IP" && std::count(text.begin(), text.end(), ',') < 2)) {
      // The value ends at its last field's first word; a blank after a
      // comma or an "=" still belongs to the value.
      const size_t lastMark = text.find_last_of(",=");
      if (lastMark == std::string_view::npos) continue;
      std::string_view rest = text.substr(lastMark + 1);
      const size_t start = rest.find_first_not_of(" \t");
      if (start == std::string_view::npos) continue;
      rest = rest.substr(start);
      const size_t blank = rest.find_first_of(" \t");
      if (blank != std::string_view::npos) addWords(rest.substr(blank));
    }
  }
  return ignored;
}

const std::string_view kHelpCaption = "Lintrova Command Line Help";

const std::string& HelpText() {
  static const std::string text =
      "Lintrova Command Line Help Guide:\n\n"
      "/HELP or /?\n\tList all the supported command line commands.\n\n"
      "/IP=<ip_address>,<ip_port>,<ip_pswd>\n\tConnects through TCP/IP.\n\n"
      "/IP=<ip_address>,<ip_port>,<ip_pswd> /RARURA=<ip_port2>\n\tConnects through Rarura TCP/IP.\n\n"
      "/COM<port_number>,<baud_rate>,<parity>,<data_bits>,<stop_bits>,<hand_shake>\n\tConnects through RS-232.\n\n"
      "/COM<port_number>,<baud_rate>,<parity>,<data_bits>,<stop_bits>,<hand_shake> "
      "/RARURA=COM<port_number2>\n\tConnects through Rarura RS-232.\n\n"
      "Explanations:\n"
      "\t<ip_pswd> and /rarura are optional fields.\n"
      "\t<port_number>, <port_number2> - ie: 1, 2, 3, etc.\n"
      "\t<baud_rate> - 300, 600, 1200, etc. (Please check the user manual for the supported baud rates.)\n"
      "\t<parity> - None, Odd, Even, Mark, and Space.\n"
      "\t<data_bits> - 5, 6, 7, and 8.\n"
      "\t<stop_bits> - 1, 1.5, and 2.\n"
      "\t<hand_shake> - None, Hw, and Sw, where 'Hw' is hardware RTS/CTS and 'Sw' is software Xon/Xoff.\n"
      "\n\n(Note: /rarura configuration must be present right after /ip or /com)\n";
  return text;
}

}  // namespace lintrova
