// The command line of ovalis-sim: what it plays and where. Parsing is pure
// and reports a clear error text; main() prints it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "sim/telnet_session.h"

namespace lintrova::sim {

struct SimOptions {
  std::string address = "127.0.0.1";  // always inside 127.0.0.0/8
  int telnetPort = 2323;              // 0: any free port, reported on stdout
  SessionPasswords passwords;
  int connTimeoutSeconds = 0;  // idle time-out of a session; 0 is none
  bool rarura = true;
  int raruraBase = 2001;        // 0: six free ports, reported on stdout
  int raruraIntervalMs = 1000;  // 0: traffic on demand only
  bool pty = false;             // play the device on a pseudo-terminal instead
  // Faults, for tests and benchmarks.
  std::uint64_t floodBytes = 0;    // after the login
  int floodWaitMs = 1000;          // longest wait for the client's first command
  bool closeAfterFlood = false;    // end the session normally once a flood is sent
  std::uint64_t garbageBytes = 0;  // before the banner
  bool stall = false;              // sessions never say anything
  int resetAfterMs = 0;            // 0: never
  int replyDelayMs = 0;            // answers to a logged-in client's commands wait this long
  int maxSessions = 0;             // 0: unlimited; then the listener closes
  bool quiet = false;
  std::string recordCommands;  // --record-commands FILE ("-": standard output)
  // Discovery: simulated interfaces 127.0.0.(discoveryFirstHost + i) that
  // answer discovery requests; 0 is none.
  int discoveryInterfaces = 0;
  int discoveryFirstHost = 2;
  int discoveryPort = 1231;
  int discoveryAnswerPort = 1230;
  int discoveryDelayMs = 0;
  int discoveryFlood = 0;
  bool discoveryTwice = false;
  bool discoveryChanging = false;
  bool discoveryGarbage = false;
  bool discoverySingleLines = false;
};

struct ParsedOptions {
  std::optional<SimOptions> options;  // empty for --help and --version and errors
  std::string error;                  // empty unless the command line is wrong
  bool help = false;
  bool version = false;
};

ParsedOptions ParseOptions(const std::vector<std::string>& args);

std::string HelpText();

}  // namespace lintrova::sim
