// lintrova-cli --script F --report R against ovalis-sim: the JUnit XML and
// the JSON report read back by strict parsers (python3's xml.etree and
// json), with the case count, the failures and their texts, and the exit
// codes (0 every check passed, 1 one failed).
#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/sim/sim_process.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace lintrova {
namespace {

using testing::ReadFile;
using testing::RunProgram;
using testing::SimProcess;
using testing::WriteFile;

constexpr const char* kReadJUnit = R"(import sys, xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
suite = root.find('testsuite')
cases = suite.findall('testcase')
print(root.tag, root.get('tests'), root.get('failures'), len(cases))
print(suite.get('hostname'), suite.get('timestamp')[:2])
for c in cases:
    f = c.find('failure')
    if f is None:
        print('PASS', c.get('name'))
    else:
        print('FAIL', c.get('name'), '|', f.get('message'), '|', f.text.replace('\n', ' / '))
)";

constexpr const char* kReadJson = R"(import sys, json
r = json.load(open(sys.argv[1], encoding='utf-8'))
print(r['summary']['checks'], r['summary']['passed'], r['summary']['failed'], r['summary']['text'])
print(r['device'], r['outcome'], r['started'][:2])
for c in r['checks']:
    print(c['line'], c['command'], c['expected'], c['passed'], c.get('got', '-'))
)";

class LintrovaCliReport : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::system("python3 -c 'import xml.etree.ElementTree, json' >/dev/null 2>&1") != 0)
      GTEST_SKIP() << "python3 is not installed";
    sim_ = std::make_unique<SimProcess>(std::vector<std::string>{"--telnet-port", "0", "--no-rarura", "--quiet"});
    ASSERT_TRUE(sim_->Ready()) << sim_->AllOutput();
  }
  std::string Ip() const { return "/IP=127.0.0.1," + std::to_string(sim_->Port("telnet")); }
  std::string Python(const char* program, const std::filesystem::path& report) {
    WriteFile(dir_ / "read.py", program);
    return RunProgram("/usr/bin/python3", {(dir_ / "read.py").string(), report.string()}, profile_).out;
  }
  testing::ProgramRun Cli(const std::string& script, const std::filesystem::path& report) {
    WriteFile(dir_ / "checks.txt", script);
    return RunProgram(LINTROVA_CLI, {"--script", (dir_ / "checks.txt").string(), "--report", report.string(), Ip()},
                      profile_);
  }

  testing::TempDir dir_;
  std::filesystem::path profile_ = dir_ / "Lintrova.conf";
  std::unique_ptr<SimProcess> sim_;
};

// One check passes, one gets a wrong answer, and one expects text that must
// be escaped in XML; the device's answer is shown with its control bytes.
TEST_F(LintrovaCliReport, JUnitWithFailures) {
  const auto report = dir_ / "report.xml";
  const auto run =
      Cli("BEGIN\nQIRC=POWR1\\r\nEXPECT=Pwr1,5000\nQIRC=BOGUS\\r\nEXPECT=Mut,300\nEXPECT=a<b&\"c\",200\nEND\n", report);
  EXPECT_EQ(run.exitCode, 1) << run.err;
  EXPECT_NE(run.err.find("1 of 3 checks passed"), std::string::npos) << run.err;
  // On the console each verdict follows the answer it judged, and stands on
  // its own line, not as a command.
  const size_t answer = run.out.find("RES >> Pwr1");
  ASSERT_NE(answer, std::string::npos) << run.out;
  EXPECT_LT(answer, run.out.find("--- PASS Pwr1 after ")) << run.out;
  EXPECT_EQ(run.out.find("CMD >> \r\n---"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("\r\n1 of 3 checks passed\r\n"), std::string::npos) << run.out;
  const std::string port = std::to_string(sim_->Port("telnet"));
  EXPECT_EQ(
      Python(kReadJUnit, report),
      "testsuites 3 2 3\n"
      "127.0.0.1:" +
          port +
          " 20\n"
          "PASS line 3: EXPECT Pwr1\n"
          "FAIL line 5: EXPECT Mut | expected \"Mut\" within 300 ms | line 5 / command: BOGUS\\r / expected: Mut / "
          "got: E10\\r\\n\n"
          "FAIL line 6: EXPECT a<b&\"c\" | expected \"a<b&\"c\"\" within 200 ms | line 6 / command: BOGUS\\r / "
          "expected: a<b&\"c\" / got: E10\\r\\n\n")
      << ReadFile(report);
}

TEST_F(LintrovaCliReport, JsonAllPassed) {
  const auto report = dir_ / "report.JSON";
  const auto run = Cli("BEGIN\nQIRC=VOL=40\\r\nEXPECT=Vol40\nQIRC=MUTE?\\r\nEXPECT=Mut,2000\nEND\n", report);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  const std::string port = std::to_string(sim_->Port("telnet"));
  EXPECT_EQ(Python(kReadJson, report),
            "2 2 0 2 of 2 checks passed\n"
            "127.0.0.1:" +
                port +
                " completed 20\n"
                "3 VOL=40\\r Vol40 True -\n"
                "5 MUTE?\\r Mut True -\n")
      << ReadFile(report);
}

// The shipped commissioning examples pass against the simulator.
TEST_F(LintrovaCliReport, ExampleCommissioningScripts) {
  const std::filesystem::path examples = EXAMPLE_SCRIPTS;
  struct Case {
    const char* script;
    const char* summary;
  } cases[] = {
      {"projector-commissioning.txt", "7 7 0 7 of 7 checks passed\n"},
      {"stop-on-first-failure.txt", "3 3 0 3 of 3 checks passed\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    const auto report = dir_ / "example.json";
    const auto run = RunProgram(
        LINTROVA_CLI, {"--script", (examples / c.script).string(), "--report", report.string(), Ip()}, profile_);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const std::string read = Python(kReadJson, report);
    EXPECT_EQ(read.substr(0, read.find('\n') + 1), c.summary) << read;
  }
}

// A report name that is neither .xml nor .json is refused before anything
// runs (a usage error).
TEST_F(LintrovaCliReport, ReportNameWithoutKnownExtension) {
  const auto run = Cli("BEGIN\nQIRC=POWR1\\r\nEND\n", dir_ / "report.txt");
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_NE(run.err.find("needs the extension .xml (JUnit) or .json"), std::string::npos) << run.err;
  EXPECT_FALSE(std::filesystem::exists(dir_ / "report.txt"));
}

}  // namespace
}  // namespace lintrova
