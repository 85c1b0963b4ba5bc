/*
 * Builds the two --dry-run descriptions of app.connection, a "name: value" text block and one JSON
 * object on one line, picking the fields by whether the type is a telnet kind or a serial kind; a
 * type that is neither gets only the connection and source. The Rarura kinds add their second
 * port, and neither form ever prints the password itself.
 */
#include "cli/dry_run.h"

#include <sstream>

#include "cli/json_text.h"

namespace lintrova {

namespace {

// A session label wins ("lab" gives "session lab"); otherwise either command-line connection flag
// gives "command line", and neither gives "settings".
std::string Source(const CLintrovaApp& app) {
  if (!app.connection.label.empty()) return "session " + app.connection.label;
  return app.commandLine.tcpip || app.commandLine.rs232 ? "command line" : "settings";
}

bool IsTelnet(CommType type) { return type == CommType::TcpIp || type == CommType::RaruraTcpIp; }
bool IsSerial(CommType type) { return type == CommType::Rs232 || type == CommType::RaruraRs232; }

}  // namespace

std::string DescribeConnection(const CLintrovaApp& app) {
  const ConnectionParameters& c = app.connection;
  std::ostringstream out;
  // The type is given by name and by its numeric enum value, so both can be checked.
  out << "connection: " << CommTypeName(c.type) << " (" << static_cast<int>(c.type) << ")\n";
  // A session's name and a port's path come from files: shown, not obeyed.
  out << "source: " << VisibleText(Source(app)) << "\n";
  if (IsTelnet(c.type)) {
    out << "address: " << VisibleText(c.address) << "\n";
    out << "telnet port: " << c.telnetPort;
    // A Rarura TCP/IP connection lists its second telnet port after the first.
    if (c.type == CommType::RaruraTcpIp) out << ", " << c.raruraTelnetPort;
    out << "\npassword: " << (c.password.empty() ? "none" : "given") << "\n";
  } else if (IsSerial(c.type)) {
    out << "serial port: " << VisibleText(c.comPort);
    if (c.type == CommType::RaruraRs232) out << ", " << VisibleText(c.comPort2);
    out << "\nline settings: " << LineSettingsText(c.line) << "\n";
  }
  return out.str();
}

std::string DescribeConnectionJson(const CLintrovaApp& app) {
  const ConnectionParameters& c = app.connection;
  std::ostringstream out;
  // JsonString already escapes control bytes, so the JSON form does not need VisibleText.
  out << "{\"connection\": " << JsonString(CommTypeName(c.type)) << ", \"type\": " << static_cast<int>(c.type)
      << ", \"source\": " << JsonString(Source(app));
  if (IsTelnet(c.type)) {
    out << ", \"address\": " << JsonString(c.address) << ", \"telnetPorts\": [" << c.telnetPort;
    if (c.type == CommType::RaruraTcpIp) out << ", " << c.raruraTelnetPort;
    out << "], \"password\": " << (c.password.empty() ? "false" : "true");
  } else if (IsSerial(c.type)) {
    out << ", \"serialPorts\": [" << JsonString(c.comPort);
    if (c.type == CommType::RaruraRs232) out << ", " << JsonString(c.comPort2);
    out << "], \"lineSettings\": " << JsonString(LineSettingsText(c.line));
  }
  out << "}\n";
  return out.str();
}

}  // namespace lintrova
