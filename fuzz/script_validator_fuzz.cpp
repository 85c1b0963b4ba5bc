// Fuzz target of the script validator, the CONNECT line parser, the EXPECT
// and ONFAIL lines and the reports' escaping of arbitrary bytes. The
// input is a primary script, optionally followed by a NUL byte and the text
// of the secondary file "part.txt" that a READFILE line may name. Files come
// from memory; the CLEAR question is answered from the input's length.
#include <cstddef>
#include <cstdint>
#include <string>

#include "scripting/script_checks.h"
#include "scripting/script_connect.h"
#include "scripting/script_report.h"
#include "scripting/script_validator.h"

namespace {

class MemoryFiles final : public lintrova::ScriptFiles {
 public:
  MemoryFiles(std::string primary, std::string secondary)
      : primary_(std::move(primary)), secondary_(std::move(secondary)) {}
  File Read(const std::string& path) const override {
    if (path == "main.txt") return {Status::Read, primary_};
    if (path == "part.txt") return {Status::Read, secondary_};
    if (path == "locked.txt") return {Status::Unreadable, {}};
    return {Status::Missing, {}};
  }
  bool SameFile(const std::string& a, const std::string& b) const override { return a == b; }

 private:
  std::string primary_, secondary_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const auto split = input.find('\0');
  const MemoryFiles files(input.substr(0, split), split == std::string::npos ? std::string() : input.substr(split + 1));
  const auto validation =
      lintrova::ValidateScript("main.txt", files, [size](const lintrova::PromptMessage&) { return size % 2 == 0; });
  for (const std::string& line : validation.lines) {
    const auto connect = lintrova::ParseConnectLine(line);
    if (connect.kind != lintrova::ScriptConnect::Kind::Other && !connect.error) (void)lintrova::ConnectingEcho(connect);
    (void)lintrova::ParseOnFailLine(line);
    if (const auto expect = lintrova::ParseExpectLine(line)) {
      lintrova::ScriptReport report;
      lintrova::ScriptCheck check;
      check.expected = expect->text;
      check.command = line;
      check.got = input;  // a device may send any bytes
      (void)lintrova::CheckMarker(check);
      report.checks.push_back(check);
      (void)lintrova::JUnitReport(report);
      (void)lintrova::JsonReport(report);
    }
  }
  return 0;
}
