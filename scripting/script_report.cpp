/*
 * Builds a run's check report as JUnit XML or JSON text and writes it atomically to a path whose
 * extension picks the kind. Every text field first passes through Readable, which keeps valid
 * UTF-8 and escapes control and stray bytes, and then through Xml or Json escaping. JUnitCases and
 * JsonChecks render one entry per check and are exported along with the escapers. JUnitReport and
 * JsonReport wrap them with the run's script, device, start time, duration, outcome and summary.
 */
#include "scripting/script_report.h"

#include <cstdio>
#include <ctime>

#include "platform/atomic_file.h"
#include "scripting/script_lines.h"

namespace lintrova {

namespace {

// The length of the valid UTF-8 sequence at `i` (0 when there is none).
size_t Utf8Length(const std::string& s, size_t i) {
  // Lead bytes 0xC0, 0xC1 and those above 0xF4 are refused at once, and min rejects overlong
  // forms: "\xE2\x82\xAC" decodes to 0x20AC and gives 3, while "\xE0\x80\x80" decodes to 0, below
  // 0x800, and gives 0.
  const auto c = static_cast<unsigned char>(s[i]);
  size_t n = 0;
  unsigned min = 0;
  if (c >= 0xc2 && c <= 0xdf) {
    n = 2, min = 0x80;
  } else if (c >= 0xe0 && c <= 0xef) {
    n = 3, min = 0x800;
  } else if (c >= 0xf0 && c <= 0xf4) {
    n = 4, min = 0x10000;
  } else {
    return 0;
  }
  if (i + n > s.size()) return 0;
  // Masking with 0x7F >> n keeps the lead byte's payload bits: 0x1F for two bytes, 0x0F for three,
  // 0x07 for four.
  unsigned value = c & (0x7f >> n);
  for (size_t k = 1; k < n; ++k) {
    const auto d = static_cast<unsigned char>(s[i + k]);
    if ((d & 0xc0) != 0x80) return 0;
    value = (value << 6) | (d & 0x3f);
  }
  // Surrogate halves and values past 0x10FFFF are not characters, so they also fall back to
  // escapes.
  if (value < min || value > 0x10ffff || (value >= 0xd800 && value <= 0xdfff)) return 0;
  return n;
}

// Valid UTF-8 with control bytes and stray bytes shown as escapes. A
// device's bytes (`device`) also get their backslashes doubled, so that an
// escape shown is never taken for one that arrived; the script's own texts
// keep theirs as written ("POWR1\r").
std::string Readable(const std::string& bytes, bool device = false) {
  std::string out;
  for (size_t i = 0; i < bytes.size();) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    // Outside device text the backslash is copied alone, ahead of the ASCII branch, so the
    // script's own escapes stay as written.
    if (c == '\\' && !device) {
      out += '\\';
      ++i;
      continue;
    }
    if (c < 0x80) {
      out += VisibleText(std::string_view(&bytes[i], 1));
      ++i;
      continue;
    }
    if (const size_t n = Utf8Length(bytes, i)) {
      out.append(bytes, i, n);
      i += n;
      continue;
    }
    // A byte that starts no valid sequence is escaped by itself and the scan resumes at the next
    // byte, so one bad byte never swallows the bytes after it.
    out += VisibleText(std::string_view(&bytes[i], 1));
    ++i;
  }
  return out;
}

std::string Xml(const std::string& bytes, bool device = false) {
  std::string out;
  // Readable runs first, so the entities are the only change left, and all five are replaced so
  // the text fits attributes and element content alike.
  for (const char c : Readable(bytes, device)) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default: out += c;
    }
  }
  return out;
}

// Readable() leaves no control byte, so only the quote and the backslash
// need escaping.
std::string Json(const std::string& bytes, bool device = false) {
  std::string out = "\"";
  for (const char c : Readable(bytes, device)) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

std::string Seconds(double s) {
  char text[32];
  // Always three decimals: 1.5 seconds becomes "1.500".
  std::snprintf(text, sizeof text, "%.3f", s);
  return text;
}

std::string IsoTime(std::chrono::system_clock::time_point t) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(t);
  std::tm utc{};
  // gmtime_r gives UTC to match the Z suffix, so the timestamp does not depend on the local time
  // zone.
  gmtime_r(&seconds, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

size_t Failures(const ScriptReport& r) {
  size_t failed = 0;
  for (const auto& c : r.checks) failed += c.passed ? 0 : 1;
  return failed;
}

std::string CaseName(const ScriptCheck& c) { return "line " + std::to_string(c.line) + ": EXPECT " + c.expected; }

}  // namespace

std::string ReportXml(const std::string& bytes, bool device) { return Xml(bytes, device); }
std::string ReportJson(const std::string& bytes, bool device) { return Json(bytes, device); }
std::string ReportSeconds(double seconds) { return Seconds(seconds); }
std::string ReportTime(std::chrono::system_clock::time_point t) { return IsoTime(t); }

std::string JUnitCases(const std::vector<ScriptCheck>& checks, const std::string& classname,
                       const std::string& indent) {
  std::string x;
  for (const auto& c : checks) {
    // The case time is elapsedMs in seconds: 1500 ms becomes time="1.500".
    x += indent + "<testcase name=\"" + Xml(CaseName(c)) + "\" classname=\"" + Xml(classname) + "\" time=\"" +
         Seconds(static_cast<double>(c.elapsedMs) / 1000.0) + "\"";
    // Already escaped for XML, piece by piece.
    const std::string detail =
        "line " + std::to_string(c.line) + "\ncommand: " + Xml(c.command) + "\nexpected: " + Xml(c.expected);
    // A passed case carries the detail as system-out; a failed one puts it in a failure element
    // and appends what arrived, escaped as device text.
    if (c.passed) {
      x += ">\n" + indent + "  <system-out>" + detail + "</system-out>\n" + indent + "</testcase>\n";
      continue;
    }
    x += ">\n" + indent + "  <failure type=\"EXPECT\" message=\"expected &quot;" + Xml(c.expected) + "&quot; within " +
         std::to_string(c.timeoutMs) + " ms\">" + detail + "\ngot: " + Xml(c.got, true) + "</failure>\n";
    x += indent + "</testcase>\n";
  }
  return x;
}

std::string JsonChecks(const std::vector<ScriptCheck>& checks, const std::string& indent) {
  std::string j = "[";
  for (size_t i = 0; i < checks.size(); ++i) {
    const auto& c = checks[i];
    j += i == 0 ? "\n" : ",\n";
    j += indent + "  {\"line\": " + std::to_string(c.line) + ", \"command\": " + Json(c.command) +
         ", \"expected\": " + Json(c.expected) + ", \"timeout_ms\": " + std::to_string(c.timeoutMs) +
         ", \"passed\": " + (c.passed ? "true" : "false") + ", \"elapsed_ms\": " + std::to_string(c.elapsedMs);
    // "got" appears only on failed checks.
    if (!c.passed) j += ", \"got\": " + Json(c.got, true);
    j += "}";
  }
  // An empty list stays "[]" on one line; otherwise the bracket closes on its own line at the
  // caller's indent.
  j += checks.empty() ? "]" : "\n" + indent + "]";
  return j;
}

std::optional<ScriptReportKind> ScriptReportKindOf(const std::string& path) {
  const std::string upper = script::Upper(path);
  const auto endsWith = [&](std::string_view end) {
    // The name must be longer than the extension, so a bare ".xml" is refused; upper-casing the
    // path lets "run.Xml" count.
    return upper.size() > end.size() && upper.compare(upper.size() - end.size(), end.size(), end) == 0;
  };
  if (endsWith(".XML")) return ScriptReportKind::JUnit;
  if (endsWith(".JSON")) return ScriptReportKind::Json;
  return std::nullopt;
}

std::optional<std::string> CheckScriptReportPath(const std::string& path) {
  if (!ScriptReportKindOf(path)) return "The report " + path + " needs the extension .xml (JUnit) or .json.";
  return std::nullopt;
}

std::string JUnitReport(const ScriptReport& r) {
  const std::string name = script::FileNameOf(r.script);
  // The same counts go on testsuites and testsuite; errors and skipped are always 0.
  const std::string counts = " tests=\"" + std::to_string(r.checks.size()) + "\" failures=\"" +
                             std::to_string(Failures(r)) + "\" errors=\"0\" skipped=\"0\" time=\"" +
                             Seconds(r.seconds) + "\"";
  std::string x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  x += "<testsuites name=\"lintrova script\"" + counts + ">\n";
  x += "  <testsuite name=\"" + Xml(name) + "\"" + counts + " timestamp=\"" + IsoTime(r.started) + "\" hostname=\"" +
       Xml(r.device) + "\">\n";
  x += "    <properties>\n";
  x += "      <property name=\"script\" value=\"" + Xml(r.script) + "\"/>\n";
  x += "      <property name=\"device\" value=\"" + Xml(r.device) + "\"/>\n";
  x += "      <property name=\"outcome\" value=\"" + Xml(r.outcome) + "\"/>\n";
  x += "      <property name=\"summary\" value=\"" + Xml(CheckSummary(r.checks)) + "\"/>\n";
  x += "    </properties>\n";
  x += JUnitCases(r.checks, name, "    ");
  x += "  </testsuite>\n</testsuites>\n";
  return x;
}

std::string JsonReport(const ScriptReport& r) {
  const size_t failed = Failures(r);
  std::string j = "{\n";
  j += "  \"script\": " + Json(r.script) + ",\n";
  j += "  \"device\": " + Json(r.device) + ",\n";
  j += "  \"started\": " + Json(IsoTime(r.started)) + ",\n";
  j += "  \"seconds\": " + Seconds(r.seconds) + ",\n";
  j += "  \"outcome\": " + Json(r.outcome) + ",\n";
  // passed is the number of checks minus failures, which never exceeds the number of checks, so
  // the subtraction cannot wrap.
  j += "  \"summary\": {\"checks\": " + std::to_string(r.checks.size()) +
       ", \"passed\": " + std::to_string(r.checks.size() - failed) + ", \"failed\": " + std::to_string(failed) +
       ", \"text\": " + Json(CheckSummary(r.checks)) + "},\n";
  j += "  \"checks\": " + JsonChecks(r.checks, "  ") + "\n}\n";
  return j;
}

std::optional<std::string> WriteScriptReport(const std::string& path, const ScriptReport& report) {
  const auto kind = ScriptReportKindOf(path);
  // An unrecognised name returns the same reason CheckScriptReportPath gives before the run.
  if (!kind) return CheckScriptReportPath(path);
  const std::string text = *kind == ScriptReportKind::JUnit ? JUnitReport(report) : JsonReport(report);
  // The report text is built in full before the write, so a failure leaves no half-written report
  // behind.
  if (const auto error = WriteFileAtomically(path, text)) return "The report was not written: " + error->Message();
  return std::nullopt;
}

}  // namespace lintrova
