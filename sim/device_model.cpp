/*
 * Answer takes one command line, picks a handler by prefix or suffix, and returns a CR LF reply or
 * one of the E01, E10 or E13 error lines. Handlers update the switcher state kept in the members:
 * routes, power, volume, mute, per-port serial settings and the connection time-out. The checks
 * run in a fixed order: ESC commands and **q are matched before upper-casing, and the '!' route
 * forms are tried last. Only a successful time-out setting fills connTimeoutTens in the answer, so
 * the caller knows to apply the new time-out to its connection.
 */
#include "sim/device_model.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "connections/connection_timeout.h"
#include "settings/line_settings.h"
#include "connections/telnet_protocol.h"

namespace lintrova::sim {

namespace {

constexpr std::string_view kEnd = "\r\n";
constexpr std::string_view kBadNumber = "E01\r\n";   // input, output or port out of range
constexpr std::string_view kBadCommand = "E10\r\n";  // not a command
constexpr std::string_view kBadValue = "E13\r\n";    // value out of range

// The cast to unsigned char keeps toupper defined for bytes above 0x7F.
std::string Upper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper;
}

// Only spaces are stripped; a tab stays part of the command.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// Accepts plain decimal digits only: from_chars rejects '+', value < 0 rejects '-', and trailing
// text such as "3x" fails the end check. Leading zeros pass, so "007" gives 7.
std::optional<int> Number(std::string_view text) {
  int value = 0;
  // Six digits at most keeps any value far inside int.
  if (text.empty() || text.size() > 6) return std::nullopt;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < 0) return std::nullopt;
  return value;
}

std::string Line(std::string text) { return text + std::string(kEnd); }

}  // namespace

// The literal has static storage, so the returned view stays valid.
std::string_view DeviceCommandHelp() {
  return "Device commands (one a line, ended by CR or LF; letters in any case):\n"
         "  I*O!        route input I (0-8, 0 = none) to output O (1-4)   -> OutO InI\n"
         "  I!          route input I to every output                     -> InI All\n"
         "  ROUT?       the input of every output                         -> Out1 In1 Out2 In2 ...\n"
         "  POWR1 POWR0 POWR?   power on, off, query                      -> Pwr1\n"
         "  VOL=N VOL?  volume 0-100, query                               -> Vol40\n"
         "  MUTE1 MUTE0 MUTE?   mute on, off, query                       -> Mut1\n"
         "  ?           version                                           -> Ver1.00 Ovalis-Sim\n"
         "  HELP        the command list in one line\n"
         "  wP*B,A,D,Scp  set serial port P (1-14): baud, parity letter N/O/E/M/S,\n"
         "              data bits 5-8, stop bits 1/1.5/2                  -> CpnP Ccp9600,N,8,1\n"
         "  wPcp        query serial port P\n"
         "  ESC 0*T TC  connection time-out of T tens of seconds (0 = none) -> Tmo180\n"
         "  ESC TC      query the connection time-out\n"
         "  **q         (no line end needed) interface query              -> Qry Ovalis-Sim 1.00\n"
         "Errors: E01 number out of range, E10 unknown command, E13 value out of range.\n";
}

DeviceAnswer DeviceModel::Answer(std::string_view raw) {
  // Tested on the raw line, so Timeout sees the ESC byte and the original case.
  if (raw.starts_with('\x1b')) return Timeout(raw);
  // Compared before upper-casing: "**Q" matches nothing later and ends as E10.
  if (Trim(raw) == telnet::kQuitCommand) return {Line("Qry Ovalis-Sim 1.00"), std::nullopt};
  const std::string line = Upper(Trim(raw));
  // A blank or all-space line gets an empty reply, which means no answer.
  if (line.empty()) return {};
  if (line == "?") return {Line("Ver1.00 Ovalis-Sim"), std::nullopt};
  if (line == "HELP")
    return {Line("I*O! I! ROUT? POWR0/1/? VOL=N VOL? MUTE0/1/? ? wP*B,A,D,Scp wPcp ESC0*TTC ESCTC **q"), std::nullopt};
  if (line == "ROUT?") return {Routes(), std::nullopt};
  if (line.starts_with("POWR")) return {Power(std::string_view(line).substr(4)), std::nullopt};
  if (line.starts_with("VOL")) return {Volume(std::string_view(line).substr(3)), std::nullopt};
  if (line.starts_with("MUTE")) return {Mute(std::string_view(line).substr(4)), std::nullopt};
  // Tested before the '!' forms; "W2CP" and "W2*9600,N,8,1CP" both land here.
  if (line.starts_with('W') && line.ends_with("CP")) return {ComPort(line), std::nullopt};
  // "3*2!" has a star and goes to Route; "5!" goes to RouteAll.
  if (line.ends_with('!')) {
    return {line.find('*') != std::string::npos ? Route(line) : RouteAll(line), std::nullopt};
  }
  return {std::string(kBadCommand), std::nullopt};
}

std::string DeviceModel::Route(std::string_view line) {
  const auto star = line.find('*');
  const auto input = Number(line.substr(0, star));
  // The output lies between the star and the closing '!': for "3*2!" the star is at 1, so
  // substr(2, 4 - 1 - 2) is "2".
  const auto output = Number(line.substr(star + 1, line.size() - star - 2));
  // Non-numeric parts are an unknown command (E10); numbers outside the ranges are E01, so "9*1!"
  // gives E01. Input 0 is allowed and means none.
  if (!input || !output) return std::string(kBadCommand);
  if (*input > kInputs || *output < 1 || *output > kOutputs) return std::string(kBadNumber);
  routes_[*output - 1] = *input;
  return Line("Out" + std::to_string(*output) + " In" + std::to_string(*input));
}

std::string DeviceModel::RouteAll(std::string_view line) {
  const auto input = Number(line.substr(0, line.size() - 1));
  if (!input) return std::string(kBadCommand);
  if (*input > kInputs) return std::string(kBadNumber);
  // "5!" sets all four outputs to input 5 and answers "In5 All".
  routes_.fill(*input);
  return Line("In" + std::to_string(*input) + " All");
}

// With the starting routes the reply is "Out1 In1 Out2 In2 Out3 In3 Out4 In4".
std::string DeviceModel::Routes() const {
  std::string text;
  for (int output = 1; output <= kOutputs; ++output) {
    if (!text.empty()) text += ' ';
    text += "Out" + std::to_string(output) + " In" + std::to_string(routes_[output - 1]);
  }
  return Line(text);
}

std::string DeviceModel::Power(std::string_view argument) {
  // The argument must be exactly "1", "0" or "?"; a bare "POWR" or "POWR2" is E10. Each accepted
  // form replies with the current state.
  if (argument == "1" || argument == "0") power_ = argument == "1";
  else if (argument != "?") return std::string(kBadCommand);
  return Line(power_ ? "Pwr1" : "Pwr0");
}

std::string DeviceModel::Volume(std::string_view argument) {
  // "VOL=55" sets 55; "VOL=101" is E13; "VOL=" and a bare "VOL" are E10.
  if (argument.starts_with('=')) {
    const auto value = Number(argument.substr(1));
    if (!value) return std::string(kBadCommand);
    if (*value > 100) return std::string(kBadValue);
    volume_ = *value;
  } else if (argument != "?") {
    return std::string(kBadCommand);
  }
  return Line("Vol" + std::to_string(volume_));
}

std::string DeviceModel::Mute(std::string_view argument) {
  if (argument == "1" || argument == "0") mute_ = argument == "1";
  else if (argument != "?") return std::string(kBadCommand);
  return Line(mute_ ? "Mut1" : "Mut0");
}

// "W2*9600,N,8,1CP" sets port 2; "W2CP" asks for it.
std::string DeviceModel::ComPort(std::string_view line) {
  // Drops the leading W and trailing CP: "W2*9600,N,8,1CP" becomes "2*9600,N,8,1".
  const std::string_view body = line.substr(1, line.size() - 3);
  const auto star = body.find('*');
  // With no star, substr(0, npos) takes the whole body as the port number.
  const auto port = Number(body.substr(0, star));
  if (!port) return std::string(kBadCommand);
  if (*port < 1 || *port > kComPorts) return std::string(kBadNumber);
  std::string& stored = comPorts_[*port - 1];
  // An untouched port reads as 9600,N,8,1, and a query stores that default too.
  if (stored.empty()) stored = "9600,N,8,1";
  if (star != std::string_view::npos) {
    const std::string_view fields = body.substr(star + 1);
    const auto c1 = fields.find(','), c2 = fields.find(',', c1 + 1), c3 = fields.find(',', c2 + 1);
    // All three commas must be present; extra commas land in the stop field, so "9600,N,8,1,X"
    // fails stopOk and gives E13.
    if (c1 == std::string_view::npos || c2 == std::string_view::npos || c3 == std::string_view::npos)
      return std::string(kBadCommand);
    const auto baud = Number(fields.substr(0, c1));
    const std::string_view parity = fields.substr(c1 + 1, c2 - c1 - 1);
    const std::string_view data = fields.substr(c2 + 1, c3 - c2 - 1);
    const std::string_view stop = fields.substr(c3 + 1);
    const bool baudOk = baud && std::ranges::find(kBaudRates, *baud) != std::end(kBaudRates);
    // The line is already upper-case, so the letters are compared in upper case.
    const bool parityOk = parity.size() == 1 && std::string_view("NOEMS").find(parity[0]) != std::string_view::npos;
    const bool dataOk = data == "5" || data == "6" || data == "7" || data == "8";
    const bool stopOk = stop == "1" || stop == "1.5" || stop == "2";
    if (!baudOk || !parityOk || !dataOk || !stopOk) return std::string(kBadValue);
    // Stored as sent after upper-casing, e.g. "19200,E,7,2", and echoed by later queries.
    stored = std::string(fields);
  }
  return Line("Cpn" + std::to_string(*port) + " Ccp" + stored);
}

DeviceAnswer DeviceModel::Timeout(std::string_view line) {
  // Only these two exact spellings are queries; other forms go to ParseTimeoutCommand.
  if (line == "\x1bTC" || line == "\x1btc") return {Line("Tmo" + std::to_string(connTimeoutTens_)), std::nullopt};
  const auto tens = ParseTimeoutCommand(line);
  if (!tens) return {std::string(kBadCommand), std::nullopt};
  // The bound is in tens of seconds, using integer division of kMaxConnectionTimeout.
  if (*tens > kMaxConnectionTimeout / 10) return {std::string(kBadValue), std::nullopt};
  connTimeoutTens_ = *tens;
  return {Line("Tmo" + std::to_string(*tens)), tens};
}

}  // namespace lintrova::sim
