// The command line: switches that start the program already connected over
// RS-232, TCP/IP or their two-port Rarura variants, suppress the start-up
// dialog, drop colour from the panes or select the maker's extended menus.
//
// Switches are found as case-insensitive substrings of the whole line, so
// they may stand in any order. The grammar of "/IP=", "/COM" and "/RARURA="
// is the program's long-standing one (see docs/command-line.md); scripts
// reuse it to open connections.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "settings/messages.h"
#include "settings/host_address.h"
#include "settings/line_settings.h"

namespace lintrova {

struct CommandLineOptions {
  bool help = false;
  bool noPopup = false;
  bool noColor = false;
  bool maker = false;
  bool rs232 = false;
  bool raruraRs232 = false;
  bool tcpip = false;
  bool raruraTcpip = false;
  bool passwordGiven = false;
  std::string address;
  int telnetPort = 23;
  int raruraTelnetPort = 0;
  std::string password;
  std::string comPort;
  std::string comPort2;
  LineSettings line;
};

struct CommandLineError {
  MessageText message;
  PromptIcon icon;
  std::string text;  // the message with the command line filled in
};

struct CommandLineResult {
  CommandLineOptions options;
  std::optional<CommandLineError> error;
};

CommandLineResult ParseCommandLine(const std::string& commandLine);

// Exactly six non-empty pieces between commas (runs of commas count as one).
bool CountComFields(std::string_view text);
// Parses "/COMn,baud,parity,data,stop,handshake[ /RARURA=COMm]" (upper case)
// into `options`; false when a field is missing or not in its table.
bool ParseComSpec(std::string_view text, CommandLineOptions& options);

// The parts of the line that no switch takes, in order: text before the
// first switch ("foo", "/CMO5,9600,N,8,1,N"), words glued to or following a
// switch without values ("/NOPOPUP foo"), words after a complete "/COM"
// specification or after a "/IP=" one without a password (blanks inside a
// password are part of it), and "/RARURA=" given without "/IP" or "/COM".
// Empty when "/HELP" or "/?" is on the line. The window shows these in its
// status bar; lintrova-cli refuses them.
std::vector<std::string> IgnoredCommandLineText(const std::string& commandLine);

// The help box.
extern const std::string_view kHelpCaption;
const std::string& HelpText();

}  // namespace lintrova
