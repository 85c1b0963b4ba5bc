// The options of lintrova-cli. Its "--" options are read by the CLI11 option
// parser; every other argument is one of the program's own switches
// ("/COM1,9600,N,8,1,N", "/IP=...", "/?"), kept in order and joined with
// single blanks into the program's command line, exactly as the window
// program reads its own. A session file among the arguments is opened like
// --session. "--" ends the options: what follows is taken as switches.
#pragma once

#include <string>
#include <vector>

#include "cli/console_traffic.h"
#include "cli/session_loop.h"

namespace lintrova {

struct CliOptions {
  bool dryRun = false;
  bool listPorts = false;
  bool json = false;
  bool help = false;
  bool version = false;
  bool noReconnect = false;  // --no-reconnect: a serial device that goes away ends the session
  bool wait = false;         // --wait: a serial device that is not there yet is waited for
  // A device path given alone ("/dev/ttyUSB0"): that device with the stored
  // line settings. With its five fields it becomes a "/COM<path>,..." switch.
  std::string devicePath;
  std::string commandLine;
  std::string sessionFile;  // --session FILE, or a session file among the arguments
  SessionOptions session;
  ConsoleTrafficOptions traffic;
  ConsoleSaveOptions saves;
  bool discover = false;             // --discover
  std::vector<std::string> subnets;  // --subnet A, repeatable
  std::string registerComponent;     // --register-component PATH
  std::string unregisterComponent;   // --unregister-component PATH
  std::string recover;               // --recover FOLDER: save a session journal left by a crash
  // One script on many interfaces (cli/fleet_command.h): --script with
  // --hosts LIST, or with --discover.
  bool fleet = false;
  std::string hosts;   // --hosts LIST
  int parallel = 16;   // --parallel N
  std::string logDir;  // --log-dir DIR
};

// Reads argv into `options`. Returns an empty text on success, else the
// one-line reason ("unknown option -x", "--log needs a file name").
std::string ParseCliOptions(int argc, char** argv, CliOptions& options);

// The usage text of --help.
std::string CliUsage();

}  // namespace lintrova
