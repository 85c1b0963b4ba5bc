// Parsing the two answer forms of the discovery protocol.
#include "discovery/discovery_datagram.h"

#include <algorithm>
#include <cstdio>

namespace lintrova::discovery {

std::string_view RequestDatagram() {
  static constexpr char kRequest[] =
      "UDPC\xFF\xFF\xFF\xFF"
      "             "
      "\x1B"
      "BC\r\x1B"
      "CA\r\x1B"
      "MT\r1I";
  static_assert(sizeof(kRequest) - 1 == 35);
  return {kRequest, sizeof(kRequest) - 1};
}

std::string NormalizePort(std::string_view text) {
  std::size_t first = text.find_first_not_of('0');
  if (first == std::string_view::npos) return "0";
  return std::string(text.substr(first));
}

namespace {

// A field of an answer as the device list keeps it: control bytes (a NUL,
// an escape, a stray line end) are dropped. The list's texts travel on as
// XML and as C strings across the control's boundary, so one odd device
// must not carry a byte that would cut or spoil the whole list.
std::string CleanText(std::string_view text) {
  std::string clean;
  clean.reserve(text.size());
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte != 0x7F) clean += c;
  }
  return clean;
}

bool AllDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Reads a NUL-terminated string; without a NUL the rest of the datagram.
std::string ReadCString(std::string_view data, std::size_t& pos) {
  std::size_t end = data.find('\0', pos);
  if (end == std::string_view::npos) end = data.size();
  std::string text = CleanText(data.substr(pos, end - pos));
  pos = std::min(end + 1, data.size());
  return text;
}

// The password, port and model lines packed after the identity.
void ParseTrailingLines(std::string_view data, std::size_t pos, ParsedAnswer& answer) {
  std::string_view rest = data.substr(pos);
  if (rest.empty()) return;
  if (rest.starts_with("\r\n")) {
    answer.hasPassword = "no";
    rest.remove_prefix(2);
  } else if (rest.starts_with("E24") && rest.size() >= 5) {
    answer.hasPassword = "yes";
    rest.remove_prefix(5);
  } else if (rest.starts_with("****") && rest.size() >= 6) {
    answer.hasPassword = "yes";
    rest.remove_prefix(6);
  } else {
    return;
  }
  std::size_t cr = rest.find('\r');
  if (cr == std::string_view::npos || cr + 1 >= rest.size() || rest[cr + 1] != '\n') return;
  answer.telnetPort = NormalizePort(CleanText(rest.substr(0, cr)));
  rest.remove_prefix(cr + 2);
  if (rest.empty() || (rest[0] >= '0' && rest[0] <= '9')) return;
  cr = rest.find('\r');
  if (cr == std::string_view::npos) return;
  answer.modelName = CleanText(rest.substr(0, cr));
}

ParsedAnswer ParseIdentity(std::string_view data) {
  ParsedAnswer answer;
  answer.valid = true;
  answer.identity = true;
  std::size_t pos = 0;
  answer.partNum = ReadCString(data, pos);
  answer.version = ReadCString(data, pos);
  answer.name = ReadCString(data, pos);
  if (data.size() - pos >= 6 && std::equal(kMakerOui.begin(), kMakerOui.end(), data.begin() + pos,
                                           [](std::uint8_t a, char b) { return a == static_cast<std::uint8_t>(b); })) {
    char mac[18];
    const auto* b = reinterpret_cast<const unsigned char*>(data.data() + pos);
    std::snprintf(mac, sizeof mac, "%02X-%02X-%02X-%02X-%02X-%02X", b[0], b[1], b[2], b[3], b[4], b[5]);
    answer.macAddress = mac;
    pos += 6;
  }
  ParseTrailingLines(data, pos, answer);
  return answer;
}

ParsedAnswer ParseSingleLine(std::string_view data) {
  ParsedAnswer answer;
  if (!data.ends_with("\r\n")) return answer;
  const std::string cleaned = CleanText(data.substr(0, data.size() - 2));
  // A line of control bytes alone says nothing (it is not the empty line).
  if (cleaned.empty() && data.size() > 2) return answer;
  answer.valid = true;
  std::string_view text = cleaned;
  if (text.empty()) {
    answer.hasPassword = "no";
  } else if (text.starts_with("E24") || text.starts_with("****")) {
    answer.hasPassword = "yes";
  } else if (AllDigits(text)) {
    answer.telnetPort = NormalizePort(text);
  } else {
    answer.modelName = std::string(text);
  }
  return answer;
}

}  // namespace

ParsedAnswer ParseAnswer(std::string_view datagram) {
  if (datagram.size() > kMaxAnswerBytes) datagram = datagram.substr(0, kMaxAnswerBytes);
  if (datagram.starts_with("60-")) return ParseIdentity(datagram);
  return ParseSingleLine(datagram);
}

std::string BuildIdentityAnswer(std::string_view partNum, std::string_view version, std::string_view name,
                                std::array<std::uint8_t, 3> lowMacBytes, bool hasPassword, std::string_view port,
                                std::string_view model) {
  std::string out;
  for (auto text : {partNum, version, name}) {
    out += text;
    out += '\0';
  }
  for (auto byte : kMakerOui) out += static_cast<char>(byte);
  for (auto byte : lowMacBytes) out += static_cast<char>(byte);
  out += hasPassword ? std::string("****\r\n") : std::string("\r\n");
  out += port;
  out += "\r\n";
  if (!model.empty()) {
    out += model;
    out += '\r';
  }
  return out;
}

}  // namespace lintrova::discovery
