// How fast an Ovalis interface's output gets through the telnet reader path,
// and whether any is lost: ovalis-sim floods 100 MB over loopback (byte i of
// the flood is i mod 256) and three receivers take it in the same run:
//
//   * TelnetReader: the real connect, login step and socket reader thread
//     (256-byte reads) into a sink that checks every byte's value and place;
//   * LintrovaCli: lintrova-cli "/IP=... --hex" printing every chunk as a
//     log line of "[XX]" groups (the hexadecimal log) to a file, which is
//     decoded back and checked;
//   * Socat: socat -u -b256 (the same 256-byte reads) capturing the stream
//     to a file, as the yardstick.
//
// Counters: bytes_per_second, lost (bytes that never arrived), corrupt
// (bytes out of place). A fourth benchmark measures the processor time an
// idle telnet connection costs over 30 seconds.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>

#include "connections/connection_stack.h"
#include "tests/sim/sim_process.h"

extern char** environ;

namespace lintrova {
namespace {

using Clock = std::chrono::steady_clock;
constexpr size_t kFloodBytes = 100'000'000;
constexpr const char* kAddress = "127.0.0.9";
constexpr std::string_view kLoginEnd = "Login Administrator\r\n";

std::vector<std::string> FloodSim(const std::string& floodWaitMs) {
  return {"--address",           kAddress,       "--telnet-port", "0",
          "--no-rarura",         "--quiet",      "--flood",       std::to_string(kFloodBytes),
          "--close-after-flood", "--flood-wait", floodWaitMs};
}

// Checks the flood pattern as bytes arrive; what comes before the login
// line ends is the greeting.
class FloodChecker {
 public:
  void Take(const char* data, size_t length) {
    std::string_view chunk(data, length);
    if (!loggedIn_) {
      greeting_.append(chunk);
      const auto at = greeting_.find(kLoginEnd);
      if (at == std::string::npos) return;
      loggedIn_ = true;
      chunk = std::string_view(greeting_).substr(at + kLoginEnd.size());
      Check(chunk);
      return;
    }
    Check(chunk);
  }
  void Check(std::string_view chunk) {
    if (received_ == 0 && !chunk.empty()) first_ = Clock::now();
    for (const char c : chunk) {
      if (static_cast<unsigned char>(c) != (received_ & 0xFF)) ++corrupt_;
      ++received_;
    }
    last_ = Clock::now();
  }
  size_t received_ = 0, corrupt_ = 0;
  Clock::time_point first_{}, last_{};

 private:
  bool loggedIn_ = false;
  std::string greeting_;
};

class CheckingSink final : public TrafficSink {
 public:
  void EchoCommand(const char*, size_t) override {}
  void ShowResponse(const char* data, size_t length) override {
    checker.Take(data, length);
    got = checker.received_;
  }
  void EchoTypedChar(char) override {}
  void CommitTypedLine() override {}
  FloodChecker checker;  // reader 1's thread
  std::atomic<size_t> got{0};
};

class NoStatus final : public WindowStatus {
 public:
  void SetStatusText(int, std::string_view) override {}
  void SetTitle(std::string_view) override {}
};

class NoPassword final : public PasswordPrompt {
 public:
  std::optional<std::string> AskPassword(std::string_view) override { return std::nullopt; }
};

void Report(benchmark::State& state, size_t received, size_t corrupt, double seconds) {
  state.SetIterationTime(seconds);
  state.counters["bytes_per_second"] = benchmark::Counter(static_cast<double>(received) / seconds);
  state.counters["lost"] = static_cast<double>(kFloodBytes - std::min(received, kFloodBytes));
  state.counters["corrupt"] = static_cast<double>(corrupt);
}

// The connection stack with the real telnet link, as the program wires it.
struct Wiring {
  testing::TempDir dir;
  ProfileStore profile{dir / "Lintrova.conf"};
  ConnectionParameters parameters;
  NoStatus status;
  ErrorList errors;
  RequestQueue requests;
  NoPassword password;
  LastCommands lastCommands;
  std::unique_ptr<ConnectionStack> stack;
  ConnectionManager* manager = nullptr;
  explicit Wiring(TrafficSink& sink, int port) {
    parameters.address = kAddress;
    parameters.telnetPort = port;
    stack = std::make_unique<ConnectionStack>(ConnectionStack::Collaborators{profile, parameters, sink, sink, status,
                                                                             errors, password, requests, lastCommands});
    manager = &stack->manager();
  }
};

void BM_TelnetReaderFlood(benchmark::State& state) {
  for (auto _ : state) {
    testing::SimProcess sim(FloodSim("1000"));
    if (!sim.Ready()) return state.SkipWithError("ovalis-sim did not start");
    CheckingSink sink;
    Wiring wiring(sink, sim.Port("telnet"));
    wiring.manager->Connect(static_cast<int>(CommType::TcpIp));
    // The interface closes the session once the flood is out; the reader
    // then ends. Bounded: a stalled flood ends the wait too.
    const auto deadline = Clock::now() + std::chrono::seconds(120);
    while (wiring.manager->state().reader1Running && Clock::now() < deadline && sink.got < kFloodBytes)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    wiring.manager->TearDown();
    const FloodChecker& c = sink.checker;
    Report(state, c.received_, c.corrupt_, std::chrono::duration<double>(c.last_ - c.first_).count());
  }
}
BENCHMARK(BM_TelnetReaderFlood)->UseManualTime()->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);

pid_t Spawn(const std::vector<std::string>& args, const std::string& out, const std::string& profile) {
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
  std::vector<std::string> copy = args;
  std::vector<char*> argv;
  for (auto& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env{"LINTROVA_PROFILE=" + profile};
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, copy[0].c_str(), &files, nullptr, argv.data(), envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&files);
  return pid;
}

// Waits for the child; SIGTERM after the limit.
void Reap(pid_t pid, std::chrono::seconds limit) {
  const auto deadline = Clock::now() + limit;
  int status = 0;
  while (::waitpid(pid, &status, WNOHANG) == 0) {
    if (Clock::now() > deadline) {
      ::kill(pid, SIGTERM);
      ::waitpid(pid, &status, 0);
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

int HexValue(char c) { return c <= '9' ? c - '0' : c - 'A' + 10; }

// Decodes lintrova-cli's --hex lines ("\r\nRES >> " and "[XX]" groups)
// back into bytes.
void DecodeCliLog(const std::string& path, FloodChecker& checker) {
  std::ifstream in(path, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  constexpr std::string_view kMark = "\r\nRES >> ";
  std::string bytes;
  for (size_t at = text.find(kMark); at != std::string::npos;) {
    const size_t begin = at + kMark.size();
    const size_t next = text.find(kMark, begin);
    const size_t end = next == std::string::npos ? text.size() : next;
    bytes.clear();
    for (size_t i = begin; i + 3 < end + 0 && text[i] == '[' && text[i + 3] == ']'; i += 4)
      bytes += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
    checker.Take(bytes.data(), bytes.size());
    at = next;
  }
}

// The hexadecimal log: lintrova-cli --hex prints every byte as a "[XX]"
// group, four times the flood's size.
void BM_LintrovaCliFlood(benchmark::State& state) {
  for (auto _ : state) {
    testing::SimProcess sim(FloodSim("1000"));
    if (!sim.Ready()) return state.SkipWithError("ovalis-sim did not start");
    testing::TempDir dir;
    const std::string log = (dir / "cli.log").string();
    const auto start = Clock::now();
    const pid_t pid = Spawn({LINTROVA_CLI, "/IP=" + std::string(kAddress) + "," + std::to_string(sim.Port("telnet")),
                             "/NOPOPUP", "--for", "300", "--hex"},
                            log, (dir / "Lintrova.conf").string());
    if (pid < 0) return state.SkipWithError("lintrova-cli could not be started");
    Reap(pid, std::chrono::seconds(120));  // it ends when the interface closes the session
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    FloodChecker checker;
    DecodeCliLog(log, checker);
    Report(state, checker.received_, checker.corrupt_, seconds);
  }
}
BENCHMARK(BM_LintrovaCliFlood)->UseManualTime()->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);

void BM_SocatFlood(benchmark::State& state) {
  const char* socat = "/usr/bin/socat";
  if (::access(socat, X_OK) != 0) return state.SkipWithError("socat is not installed");
  for (auto _ : state) {
    // socat sends nothing, so the flood starts after the wait; keep it short.
    testing::SimProcess sim(FloodSim("1"));
    if (!sim.Ready()) return state.SkipWithError("ovalis-sim did not start");
    testing::TempDir dir;
    const std::string capture = (dir / "flood.bin").string();
    const auto start = Clock::now();
    const pid_t pid =
        Spawn({socat, "-u", "-b256", "TCP:" + std::string(kAddress) + ":" + std::to_string(sim.Port("telnet")),
               "OPEN:" + capture + ",creat,trunc"},
              "/dev/null", (dir / "Lintrova.conf").string());
    if (pid < 0) return state.SkipWithError("socat could not be started");
    Reap(pid, std::chrono::seconds(120));
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    FloodChecker checker;
    std::ifstream in(capture, std::ios::binary);
    std::vector<char> buffer(1 << 16);
    while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in.gcount() > 0)
      checker.Take(buffer.data(), static_cast<size_t>(in.gcount()));
    Report(state, checker.received_, checker.corrupt_, seconds);
  }
}
BENCHMARK(BM_SocatFlood)->UseManualTime()->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);

double ProcessCpuSeconds() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// A logged-in telnet connection with nothing to say, for 30 seconds: the
// processor time the whole process used meanwhile.
void BM_IdleConnectionCpu(benchmark::State& state) {
  for (auto _ : state) {
    testing::SimProcess sim({"--address", kAddress, "--telnet-port", "0", "--no-rarura", "--quiet"});
    if (!sim.Ready()) return state.SkipWithError("ovalis-sim did not start");
    CheckingSink sink;
    Wiring wiring(sink, sim.Port("telnet"));
    wiring.manager->Connect(static_cast<int>(CommType::TcpIp));
    const double before = ProcessCpuSeconds();
    const auto start = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(30));  // the idle time being measured
    const double used = ProcessCpuSeconds() - before;
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    state.SetIterationTime(seconds);
    state.counters["cpu_seconds"] = used;
    state.counters["cpu_percent"] = 100.0 * used / seconds;
    state.counters["still_connected"] = wiring.manager->state().reader1Running ? 1 : 0;
  }
}
BENCHMARK(BM_IdleConnectionCpu)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace lintrova

BENCHMARK_MAIN();
