#include "cli/dry_run.h"

#include <sstream>

namespace lintrova {

std::string DescribeConnection(const CLintrovaApp& app) {
  const ConnectionParameters& c = app.connection;
  std::ostringstream out;
  out << "connection: " << CommTypeName(c.type) << " (" << static_cast<int>(c.type) << ")\n";
  out << "source: ";
  if (!app.connection.label.empty())
    out << "session " << app.connection.label << "\n";
  else
    out << (app.commandLine.tcpip || app.commandLine.rs232 ? "command line" : "settings") << "\n";
  switch (c.type) {
    case CommType::TcpIp:
    case CommType::RaruraTcpIp:
      out << "address: " << c.address << "\n";
      out << "telnet port: " << c.telnetPort;
      if (c.type == CommType::RaruraTcpIp) out << ", " << c.raruraTelnetPort;
      out << "\npassword: " << (c.password.empty() ? "none" : "given") << "\n";
      break;
    case CommType::Rs232:
    case CommType::RaruraRs232:
      out << "serial port: " << c.comPort;
      if (c.type == CommType::RaruraRs232) out << ", " << c.comPort2;
      out << "\nline settings: " << LineSettingsText(c.line) << "\n";
      break;
    case CommType::Usb:
      break;
  }
  return out.str();
}

}  // namespace lintrova
