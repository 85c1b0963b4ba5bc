// Discovery runs on loopback against simulated interfaces: the requests go
// to 127.255.255.255 only, on ports chosen for the test.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <cstdio>
#include <set>
#include <thread>
#include <sys/wait.h>

#include "discovery/discovery_engine.h"
#include "discovery/ovalis_manager.h"
#include "sim/discovery_responder.h"
#include "tests/support/free_udp_port.h"

namespace lintrova::discovery {
namespace {

// The engine options and the simulated device share two free UDP ports: requests go to devicePort
// on the loopback broadcast and answers come back on answerPort. The sink captures this, so a
// LoopbackRun is used where it was built.
struct LoopbackRun {
  DiscoveryOptions options;
  sim::DiscoveryResponderOptions device;
  std::vector<std::string> errors;
  ErrorSink sink = [this](const std::string& caption, const std::string& text) {
    errors.push_back(caption + ": " + text);
  };

  LoopbackRun() {
    options.broadcastAddresses = std::vector<std::string>{"127.255.255.255"};
    options.answerPort = lintrova::testing::FreeUdpPort();
    options.devicePort = lintrova::testing::FreeUdpPort();
    // Each destination costs a 500 ms pause after its request, so forty destinations cost twenty
    // seconds, the figure the cancel test relies on.
    options.pauseAfterSend = std::chrono::milliseconds(500);
    options.quietWait = std::chrono::milliseconds(50);  // generous: a busy machine answers late
    device.devicePort = options.devicePort;
    device.answerPort = options.answerPort;
  }
};

TEST(DiscoveryRun, FindsEverySimulatedInterfaceOnce) {
  LoopbackRun run;
  run.device.interfaces = 5;
  run.device.twice = true;
  run.device.garbage = true;
  run.device.singleLines = true;
  sim::DiscoveryResponder responder(run.device);
  std::string error;
  ASSERT_TRUE(responder.Start(&error)) << error;
  DeviceList list;
  auto summary = RunDiscovery(list, run.options, run.sink);
  EXPECT_TRUE(summary.ran);
  EXPECT_TRUE(run.errors.empty()) << run.errors.front();
  ASSERT_EQ(list.Records().size(), 5u);
  std::set<std::string> addresses;
  for (const auto& record : list.Records()) {
    addresses.insert(record[Field::IpAddress]);
    EXPECT_EQ(record[Field::TelnetPort], "23");
    EXPECT_EQ(record[Field::ModelName], "OV-2000");
    EXPECT_FALSE(record.unconfirmed);
  }
  EXPECT_EQ(addresses, (std::set<std::string>{"127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.5", "127.0.0.6"}));
  // The first sweep brings news, the second none (a busy machine may split
  // the first sweep's answers and need one more).
  EXPECT_GE(summary.sweeps, 2);
  EXPECT_LE(summary.sweeps, 4);
}

// Without a responder one sweep finds nothing and the run stops. A responder with changing set
// brings news every sweep, so the run stops at maxSweeps = 3, reports sweepLimitHit with a note,
// and still holds a single record.
TEST(DiscoveryRun, NoDevicesOneSweepAndChangingDevicesAreBounded) {
  LoopbackRun run;
  DeviceList list;
  auto quiet = RunDiscovery(list, run.options, run.sink);
  EXPECT_EQ(quiet.sweeps, 1);
  EXPECT_TRUE(list.Empty());

  run.device.changing = true;
  sim::DiscoveryResponder responder(run.device);
  std::string error;
  ASSERT_TRUE(responder.Start(&error)) << error;
  run.options.maxSweeps = 3;
  auto bounded = RunDiscovery(list, run.options, run.sink);
  EXPECT_TRUE(bounded.sweepLimitHit);
  EXPECT_EQ(bounded.sweeps, 3);
  EXPECT_FALSE(bounded.BoundNote().empty());
  EXPECT_EQ(list.Records().size(), 1u);
}

TEST(DiscoveryRun, AddedSubnetIsAskedAndCancelEndsAtOnce) {
  LoopbackRun run;
  run.options.broadcastAddresses = std::vector<std::string>{};
  run.options.extraSubnets = {"127.0.0.7"};
  run.device.firstHost = 7;
  sim::DiscoveryResponder responder(run.device);
  std::string error;
  ASSERT_TRUE(responder.Start(&error)) << error;
  DeviceList list;
  RunDiscovery(list, run.options, run.sink);
  ASSERT_EQ(list.Records().size(), 1u);
  EXPECT_EQ(list.Records()[0][Field::IpAddress], "127.0.0.7");

  std::atomic<bool> cancel{true};
  run.options.cancel = &cancel;
  auto cancelled = RunDiscovery(list, run.options, run.sink);
  EXPECT_TRUE(cancelled.cancelled);
  EXPECT_EQ(list.Records().size(), 1u) << "what was found is kept";
}

// The window host runs discovery on a worker thread and cancels from its own
// thread: the method returns once the worker has ended, keeps the answers
// that arrived before the cancel and tells the run's failures on the
// caller's thread.
TEST(DiscoveryRun, CancelFromAnotherThreadKeepsWhatWasFound) {
  LoopbackRun run;
  run.device.interfaces = 3;
  // Forty destinations would take twenty seconds of pauses.
  run.options.extraSubnets.assign(40, "127.255.255.255");
  sim::DiscoveryResponder responder(run.device);
  std::string error;
  ASSERT_TRUE(responder.Start(&error)) << error;
  // GetIPList hands its work to the background runner and returns only after the runner returns,
  // here once the worker has joined; the runner owns the cancel flag it passes to the work.
  COvalisManagerImpl manager;
  manager.SetOptions(run.options);
  std::vector<std::thread::id> errorThreads;
  manager.SetErrorSink(
      [&](const std::string&, const std::string&) { errorThreads.push_back(std::this_thread::get_id()); });
  std::atomic<bool> workerEnded{false};
  manager.SetBackgroundRunner([&](const std::function<void(const std::atomic<bool>&)>& work) {
    std::atomic<bool> cancel{false};
    std::thread worker([&] {
      work(cancel);
      workerEnded = true;
    });
    // The responder answers each request before it reads the next, so once
    // it has seen the second request the first one's answers are queued.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // The 60-second limit keeps the loop from waiting forever if the responder never sees a second
    // request.
    while (responder.RequestsSeen() < 2 && std::chrono::steady_clock::now() < limit) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    cancel = true;
    worker.join();
  });
  // The result holds the three interfaces answered before the cancel, and the sweep ended well
  // before its forty requests.
  std::string result = manager.GetIPList();
  EXPECT_TRUE(workerEnded);
  EXPECT_TRUE(manager.LastRun().cancelled);
  EXPECT_EQ(manager.LastRun().sweeps, 1);
  EXPECT_LT(responder.RequestsSeen(), 40) << "the sweep ended at the cancel";
  for (const char* address : {"127.0.0.2", "127.0.0.3", "127.0.0.4"}) {
    EXPECT_NE(result.find(std::string("ip_address=\"") + address + "\""), std::string::npos) << result;
  }
  // Every error report arrived on this thread, not the worker's.
  for (auto id : errorThreads) EXPECT_EQ(id, std::this_thread::get_id());
}

// Binding the answer port first makes the run's own bind fail: the run does not start, the sink
// gets one error, and summary.failure holds the same text, including the two spaces after the
// dash.
TEST(DiscoveryRun, BusyAnswerPortIsReported) {
  LoopbackRun run;
  int blocker = ::socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_port = htons(run.options.answerPort);
  ASSERT_EQ(bind(blocker, reinterpret_cast<sockaddr*>(&local), sizeof local), 0);
  DeviceList list;
  auto summary = RunDiscovery(list, run.options, run.sink);
  ::close(blocker);
  EXPECT_FALSE(summary.ran);
  ASSERT_EQ(run.errors.size(), 1u);
  EXPECT_TRUE(run.errors[0].starts_with("Error binding socket -  ")) << run.errors[0];
  EXPECT_EQ(summary.failure, run.errors[0]);
}

// An imported list answers GetIPList with no request sent, while a fresh manager with no list runs
// a discovery and finds the simulated interface.
TEST(DiscoveryRun, ImportedListIsQueriedWithoutDatagrams) {
  LoopbackRun run;
  sim::DiscoveryResponder responder(run.device);
  std::string error;
  ASSERT_TRUE(responder.Start(&error)) << error;
  COvalisManagerImpl manager;
  manager.SetOptions(run.options);
  auto file = std::filesystem::temp_directory_path() / ("discovery_import_" + std::to_string(::getpid()) + ".csv");
  std::ofstream(file) << "IP Address, Telnet Port\n10.0.0.1, 23\n";
  ASSERT_TRUE(manager.ImportFile(file.string()));
  std::filesystem::remove(file);
  EXPECT_NE(manager.GetIPList().find("ip_address=\"10.0.0.1\""), std::string::npos);
  EXPECT_EQ(responder.RequestsSeen(), 0);
  COvalisManagerImpl fresh;
  fresh.SetOptions(run.options);
  EXPECT_NE(fresh.GetIPList().find("ip_address=\"127.0.0.2\""), std::string::npos);
  EXPECT_GT(responder.RequestsSeen(), 0);
}

}  // namespace
}  // namespace lintrova::discovery

namespace lintrova::discovery {
namespace {

// Runs the console binary through the shell with stderr folded into stdout, reads everything until
// end of file, and returns the exit status decoded from pclose.
std::string RunCli(const std::string& arguments, int* status) {
  std::string output;
  FILE* pipe = popen((std::string(LINTROVA_CLI) + " " + arguments + " 2>&1").c_str(), "r");
  char buffer[4096];
  while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
  *status = WEXITSTATUS(pclose(pipe));
  return output;
}

// The environment points the console at loopback, this test's ports and a profile path that does
// not exist; with the answer port held, both output forms exit with status 1 and the bind reason,
// and print neither a count nor an empty JSON list.
TEST(DiscoveryCli, ABusyAnswerPortFailsWithTheReason) {
  LoopbackRun run;
  int blocker = ::socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_port = htons(run.options.answerPort);
  ASSERT_EQ(bind(blocker, reinterpret_cast<sockaddr*>(&local), sizeof local), 0);
  setenv("LINTROVA_DISCOVERY_BROADCAST", "127.255.255.255", 1);
  setenv("LINTROVA_DISCOVERY_ANSWER_PORT", std::to_string(run.options.answerPort).c_str(), 1);
  setenv("LINTROVA_DISCOVERY_DEVICE_PORT", std::to_string(run.options.devicePort).c_str(), 1);
  setenv("LINTROVA_PROFILE", "/nonexistent/discovery-test.conf", 1);
  for (const char* arguments : {"--discover --json", "--discover"}) {
    int status = -1;
    std::string output = RunCli(arguments, &status);
    EXPECT_EQ(status, 1) << arguments << "\n" << output;
    EXPECT_NE(output.find("discovery could not listen for answers: Error binding socket -  "), std::string::npos)
        << output;
    EXPECT_EQ(output.find("interfaces found"), std::string::npos) << output;
    EXPECT_EQ(output.find("[]"), std::string::npos) << output;
  }
  ::close(blocker);
  for (const char* name : {"LINTROVA_DISCOVERY_BROADCAST", "LINTROVA_DISCOVERY_ANSWER_PORT",
                           "LINTROVA_DISCOVERY_DEVICE_PORT", "LINTROVA_PROFILE"}) {
    unsetenv(name);
  }
}

TEST(DiscoveryCli, PrintsSimulatedInterfacesAsJsonAndTable) {
  LoopbackRun run;
  run.device.interfaces = 2;
  sim::DiscoveryResponder responder(run.device);
  std::string error;
  ASSERT_TRUE(responder.Start(&error)) << error;
  // The console loads the control from beside itself; the requests stay on
  // loopback, on this test's ports.
  setenv("LINTROVA_DISCOVERY_BROADCAST", "127.255.255.255", 1);
  setenv("LINTROVA_DISCOVERY_ANSWER_PORT", std::to_string(run.options.answerPort).c_str(), 1);
  setenv("LINTROVA_DISCOVERY_DEVICE_PORT", std::to_string(run.options.devicePort).c_str(), 1);
  setenv("LINTROVA_PROFILE", "/nonexistent/discovery-test.conf", 1);
  int status = -1;
  std::string json = RunCli("--discover --json", &status);
  EXPECT_EQ(status, 0) << json;
  EXPECT_NE(json.find("{\"ip_address\": \"127.0.0.2\", \"mac_address\": \"02-4F-56-00-00-02\", \"name\": "
                      "\"Ovalis-2\", \"part_num\": \"60-1234-01\", \"model_name\": \"OV-2000\", \"version\": "
                      "\"1.04\", \"telnet_port\": \"23\", \"has_password\": \"no\"}"),
            std::string::npos)
      << json;
  std::string table = RunCli("--discover --subnet 127.0.0.3", &status);
  EXPECT_EQ(status, 0);
  EXPECT_NE(table.find("2 interfaces found"), std::string::npos) << table;
  responder.Stop();
  EXPECT_NE(RunCli("--discover --json", &status).find("[]"), std::string::npos);
  EXPECT_EQ(status, 0) << "none found is no failure";
  EXPECT_EQ((RunCli("--discover --bogus", &status), status), 2);
  for (const char* name : {"LINTROVA_DISCOVERY_BROADCAST", "LINTROVA_DISCOVERY_ANSWER_PORT",
                           "LINTROVA_DISCOVERY_DEVICE_PORT", "LINTROVA_PROFILE"}) {
    unsetenv(name);
  }
}

}  // namespace
}  // namespace lintrova::discovery

namespace lintrova::discovery {
namespace {

// The profile path comes from LINTROVA_PROFILE; registering writes the Components section with the
// program id, and a library that cannot load makes the console exit with 1 and print the numeric
// code checked below.
TEST(DiscoveryCli, RegistersTheControlInTheProfile) {
  auto profile =
      std::filesystem::temp_directory_path() / ("discovery_register_" + std::to_string(::getpid()) + ".conf");
  setenv("LINTROVA_PROFILE", profile.c_str(), 1);
  int status = -1;
  RunCli(std::string("--register-component ") + OVALIS_MANAGER_LIBRARY, &status);
  EXPECT_EQ(status, 0);
  std::ifstream in(profile);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("[Components]"), std::string::npos) << text;
  EXPECT_NE(text.find("OVALISMANAGER.OvalisManagerV2Ctrl.1="), std::string::npos) << text;
  std::string failed = RunCli("--register-component /nonexistent/lib.so", &status);
  EXPECT_EQ(status, 1);
  EXPECT_NE(failed.find("0x80040200"), std::string::npos) << failed;
  unsetenv("LINTROVA_PROFILE");
  std::filesystem::remove(profile);
}

}  // namespace
}  // namespace lintrova::discovery
