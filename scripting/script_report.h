// The report of a script run's checks (EXPECT, an extension of ours), for a
// CI system or a client: JUnit XML (".xml") or JSON (".json"). One test case
// per check, with its script line, the command, the expected text, the time
// taken and, on failure, what arrived; a summary, the device and the start
// time. Texts from the device or the script are made valid UTF-8 with the
// control bytes shown as escapes, so strict parsers take every report.
//
// A report is a file the user keeps: it is written through a temporary file
// in the same folder and renamed.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "scripting/script_checks.h"

namespace lintrova {

struct ScriptReport {
  std::string script;  // the script's path
  std::string device;  // "127.0.0.1:23", "/dev/ttyUSB0", ...
  std::chrono::system_clock::time_point started{};
  double seconds = 0;   // the whole run
  std::string outcome;  // "completed", "failed", "stopped"
  std::vector<ScriptCheck> checks;
};

enum class ScriptReportKind { JUnit, Json };

// The kind its name asks for (".xml" or ".json", any case); nullopt for any
// other name.
std::optional<ScriptReportKind> ScriptReportKindOf(const std::string& path);
// The reason a report cannot be written there, checked before the run.
std::optional<std::string> CheckScriptReportPath(const std::string& path);

std::string JUnitReport(const ScriptReport& report);
std::string JsonReport(const ScriptReport& report);

// Writes the report in the kind its name asks for; the reason on failure
// ("Cannot write the report <path>: <system text>").
std::optional<std::string> WriteScriptReport(const std::string& path, const ScriptReport& report);

}  // namespace lintrova
