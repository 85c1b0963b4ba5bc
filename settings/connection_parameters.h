// The parameters of the one connection the program keeps: its kind and what
// each kind needs. The application object holds one instance; the settings,
// the command line, the set-up dialog, session files and scripts fill it.
#pragma once

#include <string>

#include "settings/line_settings.h"

namespace lintrova {

// Stored as the number under "CommType"; the numbers are part of the file
// formats and never change.
enum class CommType : int { Rs232 = 0, TcpIp = 1, RaruraRs232 = 2, RaruraTcpIp = 3, Usb = 4 };

// "RS-232", "TCP/IP", "Rarura RS-232", "Rarura TCP/IP", "USB".
const char* CommTypeName(CommType type);
// A stored number outside 0..4 reads as RS-232.
CommType CommTypeFromInt(int value);

struct ConnectionParameters {
  CommType type = CommType::Rs232;
  std::string comPort = "COM1";
  std::string comPort2 = "COM2";
  LineSettings line;
  // Wait for a serial device that went away and reopen it when it is back.
  bool autoReconnect = false;
  std::string address = "192.168.254.254";
  int telnetPort = 23;
  int raruraTelnetPort = 2002;
  std::string password;  // never stored in the settings
  // The set-up page (or the command line) gave the password; cleared each
  // time it has been sent, so a second prompt asks the user.
  bool passwordConfirmed = false;
  // The session file name that replaces the connected texts of the status
  // line and title while it is not empty.
  std::string label;
};

}  // namespace lintrova
