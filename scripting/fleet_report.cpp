/*
 * Builds the report of a run on many interfaces as JUnit XML or JSON text, writes it atomically,
 * and names each interface's log file. CountFleet tallies outcomes and checks in one pass, and
 * both builders call it for the root summary before walking run.results. That walk follows the
 * hosts' order, so each interface appears at its list position. Each interface's checks are
 * rendered by JUnitCases or JsonChecks, and free text goes through ReportXml or ReportJson before
 * it is quoted. WriteFleetReport picks the format from the path's name and hands the finished text
 * to WriteFileAtomically.
 */
#include "scripting/fleet_report.h"

#include "platform/atomic_file.h"
#include "scripting/script_lines.h"
#include "scripting/script_report.h"

namespace lintrova {

namespace {

// Counts the checks of one interface that did not pass; 0 when it ran no checks, as with a refused
// connection.
std::size_t FailedChecks(const FleetResult& r) {
  std::size_t failed = 0;
  for (const auto& c : r.checks) failed += c.passed ? 0 : 1;
  return failed;
}

// Only the value is passed through ReportXml; every caller here gives a fixed literal as the name.
std::string Property(const std::string& name, const std::string& value) {
  return "      <property name=\"" + name + "\" value=\"" + ReportXml(value) + "\"/>\n";
}

}  // namespace

// Each result adds 1 to exactly one of the four outcome counters, so passed + failed + errors +
// stopped equals interfaces for results holding one of the four enumerators.
FleetCounts CountFleet(const std::vector<FleetResult>& results) {
  FleetCounts n;
  n.interfaces = results.size();
  for (const auto& r : results) {
    switch (r.outcome) {
      case FleetOutcome::Passed: ++n.passed; break;
      case FleetOutcome::Failed: ++n.failed; break;
      case FleetOutcome::Error: ++n.errors; break;
      case FleetOutcome::Stopped: ++n.stopped; break;
    }
    // Checks are summed over every interface, including those that ended in an error after some
    // checks.
    n.checks += r.checks.size();
    n.checksFailed += FailedChecks(r);
  }
  return n;
}

// Wraps one testsuite per interface inside a testsuites root whose counts cover the whole run.
std::string FleetJUnitReport(const std::string& script, const FleetRun& run) {
  const FleetCounts n = CountFleet(run.results);
  const std::string name = script::FileNameOf(script);
  // Interfaces that ended in an error or were stopped each get one extra "session" test case
  // below. For example, 3 interfaces with 10 checks in all and one refused connection give
  // tests="11" and errors="1".
  std::size_t errorCases = 0;
  for (const auto& r : run.results)
    errorCases += (r.outcome == FleetOutcome::Error || r.outcome == FleetOutcome::Stopped) ? 1 : 0;
  std::string x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  // failures counts failed checks only; session errors are counted apart in errors, as JUnit keeps
  // them.
  x += "<testsuites name=\"lintrova script " + ReportXml(name) + " on " + std::to_string(n.interfaces) +
       " interfaces\" tests=\"" + std::to_string(n.checks + errorCases) + "\" failures=\"" +
       std::to_string(n.checksFailed) + "\" errors=\"" + std::to_string(errorCases) + "\" time=\"" +
       ReportSeconds(run.seconds) + "\" timestamp=\"" + ReportTime(run.started) + "\" interfaces=\"" +
       std::to_string(n.interfaces) + "\" passed=\"" + std::to_string(n.passed) + "\" failed=\"" +
       std::to_string(n.failed) + "\" interface-errors=\"" + std::to_string(n.errors) + "\" stopped=\"" +
       std::to_string(n.stopped) + "\">\n";
  for (const auto& r : run.results) {
    const std::string suite = r.host.Name();
    const bool error = r.outcome == FleetOutcome::Error || r.outcome == FleetOutcome::Stopped;
    // The testsuite's hostname attribute falls back to the address when the hosts list gave no
    // name; the hostname property below keeps the raw, possibly empty, value.
    const std::string hostname = r.host.hostname.empty() ? r.host.address : r.host.hostname;
    x += "  <testsuite name=\"" + ReportXml(suite) + "\" tests=\"" + std::to_string(r.checks.size() + (error ? 1 : 0)) +
         "\" failures=\"" + std::to_string(FailedChecks(r)) + "\" errors=\"" + std::to_string(error ? 1 : 0) +
         "\" skipped=\"0\" time=\"" + ReportSeconds(r.seconds) + "\" timestamp=\"" + ReportTime(r.started) +
         "\" hostname=\"" + ReportXml(hostname) + "\">\n";
    x += "    <properties>\n";
    x += Property("address", r.host.address);
    x += Property("port", std::to_string(r.host.port));
    x += Property("hostname", r.host.hostname);
    x += Property("script", script);
    x += Property("outcome", FleetOutcomeName(r.outcome));
    x += Property("failure", r.failure);
    x += Property("summary", CheckSummary(r.checks));
    x += "    </properties>\n";
    x += JUnitCases(r.checks, suite, "    ");
    // Matches the errorCases count above: one error test case per interface whose session ended in
    // an error or was stopped.
    if (error) {
      x += "    <testcase name=\"session\" classname=\"" + ReportXml(suite) + "\" time=\"" + ReportSeconds(r.seconds) +
           "\">\n      <error type=\"" + FleetOutcomeName(r.outcome) + "\" message=\"" + ReportXml(r.failure) + "\">" +
           ReportXml(r.failure) + "</error>\n    </testcase>\n";
    }
    x += "  </testsuite>\n";
  }
  x += "</testsuites>\n";
  return x;
}

// Emits a single object: run fields, the CountFleet summary, then one object per interface in the
// hosts' order.
std::string FleetJsonReport(const std::string& script, const FleetRun& run) {
  const FleetCounts n = CountFleet(run.results);
  std::string j = "{\n";
  j += "  \"script\": " + ReportJson(script) + ",\n";
  j += "  \"started\": " + ReportJson(ReportTime(run.started)) + ",\n";
  j += "  \"seconds\": " + ReportSeconds(run.seconds) + ",\n";
  j += "  \"summary\": {\"interfaces\": " + std::to_string(n.interfaces) + ", \"passed\": " + std::to_string(n.passed) +
       ", \"failed\": " + std::to_string(n.failed) + ", \"errors\": " + std::to_string(n.errors) +
       ", \"stopped\": " + std::to_string(n.stopped) + ", \"checks\": " + std::to_string(n.checks) +
       ", \"checks_failed\": " + std::to_string(n.checksFailed) + "},\n";
  j += "  \"interfaces\": [";
  for (std::size_t i = 0; i < run.results.size(); ++i) {
    const auto& r = run.results[i];
    // A comma goes before every element but the first, so the array has no trailing comma.
    j += i == 0 ? "\n" : ",\n";
    j += "    {\n";
    j += "      \"name\": " + ReportJson(r.host.Name()) + ",\n";
    j += "      \"address\": " + ReportJson(r.host.address) + ",\n";
    j += "      \"port\": " + std::to_string(r.host.port) + ",\n";
    j += "      \"hostname\": " + ReportJson(r.host.hostname) + ",\n";
    j += "      \"outcome\": " + ReportJson(FleetOutcomeName(r.outcome)) + ",\n";
    j += "      \"failure\": " + ReportJson(r.failure) + ",\n";
    j += "      \"started\": " + ReportJson(ReportTime(r.started)) + ",\n";
    j += "      \"seconds\": " + ReportSeconds(r.seconds) + ",\n";
    j += "      \"summary\": " + ReportJson(CheckSummary(r.checks)) + ",\n";
    j += "      \"checks\": " + JsonChecks(r.checks, "      ") + "\n";
    j += "    }";
  }
  // An empty run closes the array on the same line, giving "[]".
  j += run.results.empty() ? "]\n}\n" : "\n  ]\n}\n";
  return j;
}

// An unrecognised extension writes nothing and returns the reason CheckScriptReportPath gives for
// the path.
std::optional<std::string> WriteFleetReport(const std::string& path, const std::string& script, const FleetRun& run) {
  const auto kind = ScriptReportKindOf(path);
  if (!kind) return CheckScriptReportPath(path);
  const std::string text =
      *kind == ScriptReportKind::JUnit ? FleetJUnitReport(script, run) : FleetJsonReport(script, run);
  // The writer's error is turned into a message naming the report; a nullopt result means the file
  // is in place.
  if (const auto error = WriteFileAtomically(path, text)) return "The report was not written: " + error->Message();
  return std::nullopt;
}

std::string FleetLogName(const FleetHost& host) {
  std::string name;
  // Only ':' is replaced, since addresses are stored without brackets. [::1] on port 23 becomes
  // "__1_23.log".
  for (const char c : host.address) name += (c == ':' ? '_' : c);
  return name + "_" + std::to_string(host.port) + ".log";
}

}  // namespace lintrova
