// The report of a run on many interfaces (an extension of ours), as JUnit
// XML (".xml") or JSON (".json"), chosen by the name as for one device's
// report (script_report.h). JUnit: the root holds the run's summary (the
// interfaces, how many passed, failed, had errors or were stopped, and the
// checks); one testsuite per interface, named by its address and port, with
// its hostname, its outcome and first failure as properties and its checks
// as test cases; an interface that had no session (refused, no answer to
// the connect, the login failed, the connection was lost) holds a
// "session" test case with an error. JSON holds the same as one object.
//
// Written through the atomic writer: a temporary file in the same folder,
// renamed.
#pragma once

#include <optional>
#include <string>

#include "scripting/fleet_runner.h"

namespace lintrova {

struct FleetCounts {
  std::size_t interfaces = 0, passed = 0, failed = 0, errors = 0, stopped = 0;
  std::size_t checks = 0, checksFailed = 0;
};
FleetCounts CountFleet(const std::vector<FleetResult>& results);

std::string FleetJUnitReport(const std::string& script, const FleetRun& run);
std::string FleetJsonReport(const std::string& script, const FleetRun& run);

// The reason on failure ("Cannot write the report ...").
std::optional<std::string> WriteFleetReport(const std::string& path, const std::string& script, const FleetRun& run);

// The log file name of an interface in the log folder: its address and
// port, with characters that do not belong in a file name replaced
// ("127.0.0.2_23.log", "__1_23.log" for [::1]:23).
std::string FleetLogName(const FleetHost& host);

}  // namespace lintrova
