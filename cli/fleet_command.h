// `lintrova-cli --script F --hosts LIST` (or `--discover` instead of
// --hosts): one script on many interfaces at once, an extension of ours.
// Each interface gets its own session on the fleet runner's event loop
// (scripting/fleet_runner.h), at most --parallel at once. Standard output
// gets one result line per interface as it finishes; on a terminal,
// standard error shows a progress line (done/total, passed, failed) that is
// rewritten in place. --report writes the JUnit or JSON report, --log-dir
// one log per interface. SIGINT (Ctrl+C) stops the run: the sessions under
// way end as stopped and the report still holds them.
//
// Exit codes: 0 every interface passed, 1 one did not (or a report or log
// could not be written), 2 a usage error (no readable hosts list, a script
// that does not pass validation, a log folder that cannot be made), 130
// stopped by SIGINT.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "platform/profile_store.h"

namespace lintrova {

struct FleetCliOptions {
  std::string script;
  std::string hosts;                 // --hosts LIST; empty with --discover
  bool discover = false;             // the interfaces discovery finds
  std::vector<std::string> subnets;  // --subnet, with --discover
  int parallel = 16;
  std::string report;
  std::string logDir;
};

int RunFleetCommand(const FleetCliOptions& options, const ProfileStore& profile, std::ostream& out, std::ostream& err);

// The progress line: "[12/100] 10 passed, 2 failed".
std::string FleetProgressLine(std::size_t done, std::size_t total, std::size_t passed, std::size_t failed);

}  // namespace lintrova
