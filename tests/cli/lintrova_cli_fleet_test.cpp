// lintrova-cli --script F --hosts LIST against one ovalis-sim playing six
// interfaces: two pass, one never answers, one is refused, one answers too
// late for its checks, one refuses the password given, all in one run. The
// report is read back per interface by strict parsers (python3's
// xml.etree and json); the result lines, the logs and the exit codes are
// checked as well.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "tests/sim/sim_process.h"
#include "tests/support/free_udp_port.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace lintrova {
namespace {

using testing::ReadFile;
using testing::RunProgram;
using testing::SimProcess;
using testing::WriteFile;

// The script prints the root's four counts, then one line per testsuite: the address, hostname,
// outcome, number of testcases, failures, errors, and after "|" the failure text. An interface
// that errors has a single testcase, which counts as one error.
constexpr const char* kReadJUnit = R"(import sys, xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
print(root.get('interfaces'), root.get('passed'), root.get('failed'), root.get('interface-errors'))
for s in root.findall('testsuite'):
    p = {e.get('name'): e.get('value') for e in s.find('properties')}
    cases = s.findall('testcase')
    print(s.get('name').split(':')[0], s.get('hostname'), p['outcome'], len(cases), s.get('failures'),
          s.get('errors'), '|', p['failure'])
)";

// The script prints the summary's six counts, then, for each interface, its address, its outcome,
// the list of check results and its failure text.
constexpr const char* kReadJson = R"(import sys, json
r = json.load(open(sys.argv[1], encoding='utf-8'))
s = r['summary']
print(s['interfaces'], s['passed'], s['failed'], s['errors'], s['checks'], s['checks_failed'])
for i in r['interfaces']:
    print(i['address'], i['outcome'], [c['passed'] for c in i['checks']], i['failure'])
)";

constexpr const char* kScript =
    "// two checks on every interface\n"
    "BEGIN\n"
    "QIRC=POWR1\\r\n"
    "EXPECT=Pwr1,1000\n"
    "QIRC=VOL?\\r\n"
    "EXPECT=Vol40,1000\n"
    "END\n";

class LintrovaCliFleet : public ::testing::Test {
 protected:
  // Without python3 or its xml and json modules, the reports cannot be parsed, so the tests are
  // skipped instead of failing.
  void SetUp() override {
    if (std::system("python3 -c 'import xml.etree.ElementTree, json' >/dev/null 2>&1") != 0)
      GTEST_SKIP() << "python3 is not installed";
    sim_ = std::make_unique<SimProcess>(std::vector<std::string>{
        "--interfaces", "6", "--address", "127.0.0.70", "--telnet-port", "0", "--quiet", "--hosts-file",
        (dir_ / "sim-hosts.txt").string(), "--interface", "2:stall", "--interface", "3:refuse", "--interface",
        "4:password=Right4,reply-delay=1500", "--interface", "5:password=Right5", "--interface", "6:password=Right6"});
    ASSERT_TRUE(sim_->Ready()) << sim_->AllOutput();
    // The simulator's own list, but the fifth interface is given a wrong
    // password, and the first a name as the discovery control's list has.
    std::string hosts = ReadFile(dir_ / "sim-hosts.txt");
    const auto wrong = hosts.find("Right5");
    ASSERT_NE(wrong, std::string::npos) << hosts;
    hosts.replace(wrong, 6, "Wrong5");
    WriteFile(dir_ / "hosts.txt", hosts);
    WriteFile(dir_ / "checks.txt", kScript);
  }
  // The reader script goes to read.py and is run with the report's path. The profile is passed
  // only because RunProgram takes one.
  std::string Python(const char* program, const std::filesystem::path& report) {
    WriteFile(dir_ / "read.py", program);
    return RunProgram("/usr/bin/python3", {(dir_ / "read.py").string(), report.string()}, profile_).out;
  }
  // --script and --hosts always come first, followed by the arguments of each test.
  testing::ProgramRun Cli(std::vector<std::string> args) {
    std::vector<std::string> all{"--script", (dir_ / "checks.txt").string(), "--hosts", (dir_ / "hosts.txt").string()};
    all.insert(all.end(), args.begin(), args.end());
    return RunProgram(LINTROVA_CLI, all, profile_);
  }

  testing::TempDir dir_;
  std::filesystem::path profile_ = dir_ / "Lintrova.conf";
  std::unique_ptr<SimProcess> sim_;
};

TEST_F(LintrovaCliFleet, EveryInterfaceGetsItsOwnResultInTheReportTheLinesAndTheLogs) {
  const auto report = dir_ / "report.xml";
  const auto run = Cli({"--parallel", "2", "--report", report.string(), "--log-dir", (dir_ / "logs").string()});
  // Exit code 1: some interfaces failed or hit errors, yet it is not the 2 of a usage error.
  EXPECT_EQ(run.exitCode, 1) << run.err;
  // "6 2 2 2" is the root's interfaces, passed, failed and interface-errors. The late replies of
  // .73 give "got \"\"", while the stalled .71 gives "got nothing".
  EXPECT_EQ(Python(kReadJUnit, report),
            "6 2 2 2\n"
            "127.0.0.70 127.0.0.70 passed 2 0 0 | \n"
            "127.0.0.71 127.0.0.71 failed 2 2 0 | line 4: expected \"Pwr1\" within 1000 ms, got nothing (the "
            "interface never answered)\n"
            "127.0.0.72 127.0.0.72 error 1 0 1 | connection refused\n"
            "127.0.0.73 127.0.0.73 failed 2 2 0 | line 4: expected \"Pwr1\" within 1000 ms, got \"\"\n"
            "127.0.0.74 127.0.0.74 error 1 0 1 | the interface refused the password\n"
            "127.0.0.75 127.0.0.75 passed 2 0 0 | \n")
      << ReadFile(report);
  // One result line per interface, in the order they finished.
  std::istringstream lines(run.out);
  std::map<std::string, std::string> words;
  // Each line starts with a five-character word ("PASS ", "FAIL " or "ERROR") and a space, and the
  // address runs from column 6 to the first ':'. Keying the map by address makes the order of
  // finishing irrelevant.
  for (std::string line; std::getline(lines, line);) words[line.substr(6, line.find(':') - 6)] = line.substr(0, 5);
  EXPECT_EQ(words, (std::map<std::string, std::string>{{"127.0.0.70", "PASS "},
                                                       {"127.0.0.71", "FAIL "},
                                                       {"127.0.0.72", "ERROR"},
                                                       {"127.0.0.73", "FAIL "},
                                                       {"127.0.0.74", "ERROR"},
                                                       {"127.0.0.75", "PASS "}}))
      << run.out;
  EXPECT_NE(run.err.find("6 interfaces: 2 passed, 2 failed, 2 errors"), std::string::npos) << run.err;
  // The logs: one per interface, each with its own traffic, never the
  // password.
  const std::string passed = ReadFile(dir_ / "logs" / ("127.0.0.75_" + std::to_string(sim_->Port("telnet")) + ".log"));
  // "Right" appears in every password the simulator was given, so no log may hold it.
  for (const auto& entry : std::filesystem::directory_iterator(dir_ / "logs"))
    EXPECT_EQ(ReadFile(entry.path()).find("Right"), std::string::npos) << entry.path();
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_ / "logs"), {}), 6);
  EXPECT_NE(passed.find("> POWR1\\r"), std::string::npos) << passed;
  EXPECT_NE(passed.find("--- PASS Vol40 after"), std::string::npos) << passed;
}

// All at once (parallel above the count), with the JSON report.
TEST_F(LintrovaCliFleet, JsonReportAllAtOnce) {
  const auto report = dir_ / "report.json";
  // A --parallel of 50 is above the six interfaces, so all of them run at once.
  const auto run = Cli({"--parallel", "50", "--report", report.string()});
  EXPECT_EQ(run.exitCode, 1) << run.err;
  // "8 4": the four interfaces that ran their checks made two checks each, and the two that failed
  // lost both. An interface that errors has an empty check list.
  EXPECT_EQ(Python(kReadJson, report),
            "6 2 2 2 8 4\n"
            "127.0.0.70 passed [True, True] \n"
            "127.0.0.71 failed [False, False] line 4: expected \"Pwr1\" within 1000 ms, got nothing (the interface "
            "never answered)\n"
            "127.0.0.72 error [] connection refused\n"
            "127.0.0.73 failed [False, False] line 4: expected \"Pwr1\" within 1000 ms, got \"\"\n"
            "127.0.0.74 error [] the interface refused the password\n"
            "127.0.0.75 passed [True, True] \n")
      << ReadFile(report);
}

// Each bad command line must end with 2, with nothing on standard output.
TEST_F(LintrovaCliFleet, UsageErrorsEndWithTwoBeforeAnyConnection) {
  WriteFile(dir_ / "bad-hosts.txt", "127.0.0.70\nnot-an-address\n");
  const struct {
    std::vector<std::string> args;
    const char* error;
  } cases[] = {
      {{"--script", (dir_ / "checks.txt").string(), "--hosts", (dir_ / "bad-hosts.txt").string()},
       "bad-hosts.txt, line 2: \"not-an-address\" is not a numeric IP address"},
      {{"--script", (dir_ / "checks.txt").string(), "--hosts", (dir_ / "none.txt").string()},
       "Cannot read the hosts list"},
      {{"--hosts", (dir_ / "hosts.txt").string()}, "--hosts goes with --script"},
      {{"--script", (dir_ / "checks.txt").string(), "--parallel", "4"}, "--parallel goes with"},
      {{"--script", (dir_ / "checks.txt").string(), "--hosts", (dir_ / "hosts.txt").string(), "--parallel", "0"},
       "--parallel needs a number from 1 to"},
      {{"--script", (dir_ / "checks.txt").string(), "--hosts", (dir_ / "hosts.txt").string(), "/IP=127.0.0.1,23"},
       "no connection switch"},
      {{"--script", (dir_ / "none.txt").string(), "--hosts", (dir_ / "hosts.txt").string()}, "does not exist"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    const auto run = RunProgram(LINTROVA_CLI, c.args, profile_);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find(c.error), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
  }
}

// --discover instead of --hosts: the interfaces discovery finds on loopback
// (the requests go to 127.255.255.255 only, on this test's ports).
TEST(LintrovaCliFleetDiscover, RunsOnTheInterfacesDiscoveryFinds) {
  testing::TempDir dir;
  // One free UDP port is for the requests the simulator listens on, the other for the answers it
  // sends back.
  const std::string answerPort = std::to_string(testing::FreeUdpPort());
  const std::string devicePort = std::to_string(testing::FreeUdpPort());
  // One telnet port for both interfaces, since discovery reports one.
  testing::SimProcess probe({"--address", "127.0.0.2", "--telnet-port", "0", "--no-rarura", "--quiet"});
  ASSERT_TRUE(probe.Ready());
  const std::string port = std::to_string(probe.Port("telnet"));
  probe.Stop();
  // Every answer comes twice, after a malformed datagram: still two
  // interfaces, each run once.
  SimProcess sim({"--interfaces", "2", "--address", "127.0.0.2", "--telnet-port", port, "--quiet", "--discovery", "2",
                  "--discovery-first", "2", "--discovery-port", devicePort, "--discovery-answer-port", answerPort,
                  "--discovery-twice", "--discovery-garbage"});
  ASSERT_TRUE(sim.Ready()) << sim.AllOutput();
  // One check, with a 2000 ms wait.
  WriteFile(dir / "checks.txt", "BEGIN\nQIRC=POWR1\\r\nEXPECT=Pwr1,2000\nEND\n");
  ::setenv("LINTROVA_DISCOVERY_BROADCAST", "127.255.255.255", 1);
  ::setenv("LINTROVA_DISCOVERY_ANSWER_PORT", answerPort.c_str(), 1);
  ::setenv("LINTROVA_DISCOVERY_DEVICE_PORT", devicePort.c_str(), 1);
  // The run happens while the three variables send discovery to the loopback broadcast address and
  // this test's ports; they are unset straight afterwards.
  const auto run =
      RunProgram(LINTROVA_CLI, {"--script", (dir / "checks.txt").string(), "--discover"}, dir / "Lintrova.conf");
  for (const char* name :
       {"LINTROVA_DISCOVERY_BROADCAST", "LINTROVA_DISCOVERY_ANSWER_PORT", "LINTROVA_DISCOVERY_DEVICE_PORT"})
    ::unsetenv(name);
  EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
  // Each result line shows the address and port discovery reported, once per interface, even
  // though every answer arrived twice.
  EXPECT_NE(run.out.find("PASS  127.0.0.2:" + port), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("PASS  127.0.0.3:" + port), std::string::npos) << run.out;
  EXPECT_NE(run.err.find("2 interfaces: 2 passed"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace lintrova
