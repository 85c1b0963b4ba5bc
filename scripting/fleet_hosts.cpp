/*
 * Reads a list of telnet hosts (numeric address, port, password, optional name) from XML or from
 * comma-separated text. ParseHostsText picks the form by the first non-blank character. Both forms
 * pass each entry through MakeHost for checking and through Add for the duplicate and size limits.
 * The first bad entry ends parsing: the hosts are cleared and the error names the line or device
 * and the reason. ReadHostsFile adds the file read and the path to the messages, and treats an
 * empty list as an error.
 */
#include "scripting/fleet_hosts.h"

#include <arpa/inet.h>

#include <charconv>
#include <map>

#include "connections/telnet_protocol.h"
#include "persistence/xml/mem_xml_element.h"
#include "platform/regular_file.h"
#include "scripting/script_lines.h"

namespace lintrova {

namespace {

// Upper bound passed to ReadRegularFile for a hosts file, 16 MiB.
constexpr std::size_t kMaxHostsBytes = 16 * 1024 * 1024;

// Trims blanks, tabs and carriage returns but not line feeds; all-blank text gives an empty view.
std::string_view Trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// A field as the user wrote it, for messages: quoted, control bytes shown.
std::string Quoted(std::string_view text) {
  // Shows at most 60 characters, with control bytes and DEL as '?', and "..." before the closing
  // quote when the text is cut.
  std::string out = "\"";
  for (const char c : text.substr(0, 60)) out += (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) ? '?' : c;
  return out + (text.size() > 60 ? "...\"" : "\"");
}

// One host from its fields; the reason it cannot be used, or empty.
std::string MakeHost(std::string_view address, std::string_view port, std::string_view password,
                     std::string_view hostname, FleetHost& host) {
  address = Trim(address);
  // Accepts an IPv6 address in brackets, such as "[::1]"; the brackets are dropped before the
  // check.
  if (address.size() > 2 && address.front() == '[' && address.back() == ']')
    address = address.substr(1, address.size() - 2);
  const std::string text(address);
  in_addr v4{};
  in6_addr v6{};
  if (text.empty()) return "no address";
  // Only numeric IPv4 or IPv6 text passes inet_pton, so host names are refused here.
  if (::inet_pton(AF_INET, text.c_str(), &v4) != 1 && ::inet_pton(AF_INET6, text.c_str(), &v6) != 1)
    return Quoted(address) + " is not a numeric IP address";
  host.address = text;
  port = Trim(port);
  // An empty port field means the default telnet port.
  host.port = telnet::kDefaultTelnetPort;
  if (!port.empty()) {
    int value = 0;
    const auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), value);
    // from_chars must use the whole field, so "23x" and "+23" fail, as do 0 and 65536.
    if (error != std::errc() || end != port.data() + port.size() || value < 1 || value > 65535)
      return "the port " + Quoted(port) + " is not a number from 1 to 65535";
    host.port = value;
  }
  password = Trim(password);
  if (password.size() > telnet::kMaxPasswordLength)
    return "the password is longer than " + std::to_string(telnet::kMaxPasswordLength) + " characters";
  for (const char c : password)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return "the password holds a control character";
  host.password = std::string(password);
  host.hostname = std::string(Trim(hostname));
  return {};
}

// The comma-separated fields of a line; a field in double quotes may hold
// commas, and "" in it is one quote.
std::vector<std::string> CsvFields(std::string_view line) {
  // Starts with one empty field, so an empty line gives one empty field and "a,,b" gives three.
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
        fields.back() += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        fields.back() += c;
      }
    } else if (c == '"' && Trim(fields.back()).empty()) {
      fields.back().clear();
      quoted = true;
    } else if (c == ',') {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  // Every field is trimmed after splitting, quoted ones included.
  for (auto& field : fields) field = std::string(Trim(field));
  return fields;
}

// Header names match after trimming, compared through script::Upper.
bool SameName(std::string_view a, std::string_view b) { return script::Upper(Trim(a)) == script::Upper(b); }

// Adds a host unless its address and port are there already.
bool Add(HostsList& list, FleetHost host, const std::string& where, std::map<std::string, std::string>& seen) {
  // Duplicates are found by Name(), the address text with the port; seen maps each name to where
  // it first appeared, for the message.
  const std::string name = host.Name();
  if (const auto it = seen.find(name); it != seen.end()) {
    list.error = where + ": " + name + " is listed twice (first " + it->second + ")";
    return false;
  }
  if (list.hosts.size() >= kMaxFleetHosts) {
    list.error = where + ": more than " + std::to_string(kMaxFleetHosts) + " interfaces";
    return false;
  }
  seen.emplace(name, where);
  list.hosts.push_back(std::move(host));
  return true;
}

HostsList ParseXml(std::string_view text) {
  HostsList list;
  xml::CMemXMLElement root;
  std::string reason;
  if (!root.ParseBuffer(text, &reason)) {
    list.error = "the device list is not readable XML" + (reason.empty() ? std::string() : ": " + reason);
    return list;
  }
  std::map<std::string, std::string> seen;
  std::size_t number = 0;
  // Each child of the root is one device, numbered from 1 for messages; a missing field element
  // reads as empty.
  for (const auto& device : root.Children()) {
    ++number;
    const auto field = [&](const char* name) {
      const auto* item = device->FindElement(name);
      return item ? item->Value() : std::string();
    };
    FleetHost host;
    const std::string where = "device " + std::to_string(number);
    if (std::string why = MakeHost(field("ip_address"), field("telnet_port"), field("password"), field("name"), host);
        !why.empty()) {
      list.error = where + ": " + why;
      list.hosts.clear();
      return list;
    }
    // Add has already set the error; the comma expression clears the hosts and returns the list.
    if (!Add(list, std::move(host), where, seen)) return list.hosts.clear(), list;
  }
  return list;
}

}  // namespace

std::string FleetHost::Name() const {
  const bool v6 = address.find(':') != std::string::npos;
  return (v6 ? "[" + address + "]" : address) + ":" + std::to_string(port);
}

HostsList ParseHostsText(std::string_view text) {
  // Skips a UTF-8 byte order mark before choosing the form.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  const auto start = text.find_first_not_of(" \t\r\n");
  // A '<' as the first non-blank character means XML; anything else is read as lines.
  if (start != std::string_view::npos && text[start] == '<') return ParseXml(text.substr(start));
  HostsList list;
  std::map<std::string, std::string> seen;
  const std::vector<std::string> lines = script::SplitLines(text);
  // The CSV form: its header names the columns.
  int addressColumn = -1, portColumn = -1, passwordColumn = -1, nameColumn = -1;
  bool headerRead = false;
  for (std::size_t n = 0; n < lines.size(); ++n) {
    const std::string_view line = Trim(lines[n]);
    // Blank lines and lines starting with '#' are skipped and cannot be taken as the header.
    if (line.empty() || line.front() == '#') continue;
    const std::string where = "line " + std::to_string(n + 1);
    // The first remaining line is a header only when one of its fields is IP ADDRESS. Otherwise it
    // is read as a host like the rest, in the plain address,port,password form.
    if (!headerRead) {
      headerRead = true;
      const auto fields = CsvFields(line);
      for (std::size_t i = 0; i < fields.size(); ++i) {
        const int column = static_cast<int>(i);
        if (SameName(fields[i], "IP ADDRESS")) addressColumn = column;
        else if (SameName(fields[i], "TELNET PORT")) portColumn = column;
        else if (SameName(fields[i], "PASSWORD")) passwordColumn = column;
        else if (SameName(fields[i], "NAME")) nameColumn = column;
      }
      if (addressColumn >= 0) continue;  // a header, not a host
    }
    FleetHost host;
    std::string why;
    if (addressColumn >= 0) {
      const auto fields = CsvFields(line);
      // Columns the header lacks, or that this line is too short for, read as empty.
      const auto at = [&](int column) {
        return column >= 0 && static_cast<std::size_t>(column) < fields.size() ? fields[column] : std::string();
      };
      why = MakeHost(at(addressColumn), at(portColumn), at(passwordColumn), at(nameColumn), host);
    } else {
      // Plain form: the address runs to the first comma and the port to the second; a line without
      // commas is just an address with the default port and no password.
      const auto first = line.find(',');
      const auto second = first == std::string_view::npos ? first : line.find(',', first + 1);
      const std::string_view address = line.substr(0, first);
      const std::string_view port =
          first == std::string_view::npos ? std::string_view() : line.substr(first + 1, second - first - 1);
      // The password is the rest of the line: it may itself hold a comma.
      const std::string_view password = second == std::string_view::npos ? std::string_view() : line.substr(second + 1);
      why = MakeHost(address, port, password, {}, host);
    }
    // The first bad line ends parsing, and no host from the file is kept.
    if (!why.empty()) {
      list.error = where + ": " + why;
      list.hosts.clear();
      return list;
    }
    if (!Add(list, std::move(host), where, seen)) return list.hosts.clear(), list;
  }
  return list;
}

HostsList ReadHostsFile(const std::string& path) {
  std::string text;
  if (const auto error = ReadRegularFile(path, kMaxHostsBytes, text)) {
    HostsList list;
    list.error = "Cannot read the hosts list " + path + ": " + error->Reason();
    return list;
  }
  HostsList list = ParseHostsText(text);
  // Errors get the path in front; a file with no hosts, such as one with only comments or a
  // header, is an error too.
  if (!list.error.empty()) list.error = "The hosts list " + path + ", " + list.error;
  else if (list.hosts.empty()) list.error = "The hosts list " + path + " names no interface";
  return list;
}

}  // namespace lintrova
