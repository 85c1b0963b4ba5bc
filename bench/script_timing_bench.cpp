// How exactly a script keeps its timing, measured where it matters: at the
// device. ovalis-sim records the arrival of every command line
// (--record-commands); the program plays scripts of 200 QIRC lines through
// the real runner, document, connection manager and telnet link (or serial
// port), and compares each gap between consecutive commands with the
// script's value.
//
//   script_timing_bench                 WAIT=20 and GLOBALWAIT=50, telnet and pty
//   script_timing_bench --soak SECONDS  LOOP=-1 with WAIT=1 for SECONDS on telnet:
//                                       error and memory at the start and the end
//   script_timing_bench --wire          WAIT=40 x 100 at a loopback device with
//                                       kernel receive stamps, idle and beside two
//                                       busy processes; and EXPECT answered 300 ms
//                                       after each command: how soon the next one
//                                       follows the answer
//
// Errors are |gap - value| in milliseconds: median, 99th percentile, worst.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "tests/sim/sim_process.h"
#include "tests/support/busy_processes.h"
#include "tests/support/stamped_peer.h"
#include "tests/support/script_bench.h"

namespace {

using namespace std::chrono_literals;
using lintrova::ScriptOutcome;
using lintrova::testing::ReadArrivals;
using lintrova::testing::ScriptBench;
using lintrova::testing::SimProcess;

struct Errors {
  double median = 0, p99 = 0, worst = 0;
  size_t gaps = 0;
};

Errors Measure(const std::vector<lintrova::testing::ArrivedCommand>& arrived, size_t from, size_t to, double target) {
  std::vector<double> errors;
  for (size_t i = from + 1; i < to && i < arrived.size(); ++i)
    errors.push_back(std::abs((arrived[i].micros - arrived[i - 1].micros) / 1000.0 - target));
  Errors e;
  e.gaps = errors.size();
  if (errors.empty()) return e;
  std::sort(errors.begin(), errors.end());
  e.median = errors[errors.size() / 2];
  e.p99 = errors[std::min(errors.size() - 1, errors.size() * 99 / 100)];
  e.worst = errors.back();
  return e;
}

long ResidentKilobytes() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

std::string Body(const std::string& timing, int commands) {
  std::string script = timing + "\n";
  for (int i = 0; i < commands; ++i) script += "QIRC=VOL=" + std::to_string(i % 100) + "\\r\n";
  return script;
}

bool Play(ScriptBench& bench, const std::string& connect, const std::string& text, std::chrono::seconds limit) {
  if (!bench.Start("BEGIN\n" + connect + "\n" + text + "END\n")) return false;
  return bench.RunToEnd(limit) == ScriptOutcome::Completed;
}

int RunTable() {
  std::printf("%-6s %-16s %6s %10s %10s %10s\n", "link", "timing", "gaps", "median ms", "p99 ms", "worst ms");
  for (const bool pty : {false, true}) {
    for (const auto& [timing, value] :
         {std::pair{std::string("WAIT=20"), 20.0}, std::pair{std::string("GLOBALWAIT=50"), 50.0}}) {
      lintrova::testing::TempDir dir;
      const auto arrivals = dir / "arrivals";
      std::vector<std::string> args{"--telnet-port",  "0", "--no-rarura", "--quiet", "--record-commands",
                                    arrivals.string()};
      if (pty) args.push_back("--pty");
      SimProcess sim(args);
      if (!sim.Ready()) return std::fprintf(stderr, "ovalis-sim did not start\n"), 1;
      ScriptBench bench;
      std::string connect = "CONNECT:IP=127.0.0.1," + std::to_string(sim.Port("telnet"));
      if (pty) {
        bench.profile_.Write("Ports", "COM7", sim.PtyPath());
        connect = "CONNECT:COM7,115200,N,8,1,N";
      }
      // GLOBALWAIT stands before BEGIN, WAIT inside; both are allowed there.
      const bool global = timing.starts_with("GLOBAL");
      const std::string text = global ? Body("", 200) : Body(timing, 200);
      if (global) {
        if (!bench.Start(timing + "\nBEGIN\n" + connect + "\n" + text + "END\n") ||
            bench.RunToEnd(120s) != ScriptOutcome::Completed)
          return std::fprintf(stderr, "the run failed\n"), 1;
      } else if (!Play(bench, connect, text, 120s)) {
        return std::fprintf(stderr, "the run failed\n"), 1;
      }
      const auto arrived = ReadArrivals(arrivals);
      const Errors e = Measure(arrived, 0, arrived.size(), value);
      std::printf("%-6s %-16s %6zu %10.3f %10.3f %10.3f\n", pty ? "pty" : "telnet", timing.c_str(), e.gaps, e.median,
                  e.p99, e.worst);
    }
  }
  return 0;
}

int RunSoak(int seconds) {
  lintrova::testing::TempDir dir;
  const auto arrivals = dir / "arrivals";
  SimProcess sim({"--telnet-port", "0", "--no-rarura", "--quiet", "--record-commands", arrivals.string()});
  if (!sim.Ready()) return std::fprintf(stderr, "ovalis-sim did not start\n"), 1;
  ScriptBench bench;
  const std::string connect = "CONNECT:IP=127.0.0.1," + std::to_string(sim.Port("telnet"));
  if (!bench.Start("BEGIN\n" + connect + "\nLOOP=-1\nWAIT=1\nQIRC=VOL?\\r\nNEXT\nEND\n"))
    return std::fprintf(stderr, "the script did not start\n"), 1;
  bench.Pump([] { return false; }, 3s);  // connected, looping
  const long startKb = ResidentKilobytes();
  bench.Pump([] { return false; }, std::chrono::seconds(seconds));
  const long endKb = ResidentKilobytes();
  bench.script_.Stop();
  bench.RunToEnd(10s);
  const auto arrived = ReadArrivals(arrivals);
  const size_t tenth = arrived.size() / 10;
  const Errors first = Measure(arrived, 0, tenth, 1.0);
  const Errors last = Measure(arrived, arrived.size() - tenth, arrived.size(), 1.0);
  std::printf("LOOP=-1 WAIT=1 for %d s: %zu commands\n", seconds, arrived.size());
  std::printf("first tenth: median %.3f ms, p99 %.3f ms\n", first.median, first.p99);
  std::printf("last tenth:  median %.3f ms, p99 %.3f ms\n", last.median, last.p99);
  std::printf("resident memory: %ld KB after 3 s, %ld KB at the end\n", startKb, endKb);
  return 0;
}

struct Spread {
  double least = 0, median = 0, most = 0, medianError = 0;
  size_t gaps = 0;
};

Spread SpreadOf(std::vector<double> gaps, double target) {
  Spread s;
  s.gaps = gaps.size();
  if (gaps.empty()) return s;
  std::vector<double> errors;
  for (const double g : gaps) errors.push_back(std::abs(g - target));
  std::sort(gaps.begin(), gaps.end());
  std::sort(errors.begin(), errors.end());
  s.least = gaps.front();
  s.median = gaps[gaps.size() / 2];
  s.most = gaps.back();
  s.medianError = errors[errors.size() / 2];
  return s;
}

// WAIT=40 before 100 commands, the gaps as the device's kernel stamped them.
int RunWire() {
  std::printf("%-28s %5s %9s %9s %9s %12s\n", "WAIT=40 x 100 at the device", "gaps", "least ms", "median ms", "most ms",
              "median error");
  for (const int busyCount : {0, 2}) {
    lintrova::testing::StampedPeer peer;
    lintrova::testing::BusyProcesses busy(busyCount);
    ScriptBench bench;
    const std::string connect = "CONNECT:IP=127.0.0.1," + std::to_string(peer.Port());
    if (!Play(bench, connect, "WAIT=40\nLOOP=100\nQIRC=C\\r\nNEXT\n", 120s))
      return std::fprintf(stderr, "the run failed\n"), 1;
    const auto commands = peer.Commands();
    std::vector<double> gaps;
    for (size_t i = 1; i < commands.size(); ++i)
      gaps.push_back(std::chrono::duration<double, std::milli>(commands[i].at - commands[i - 1].at).count());
    const Spread s = SpreadOf(gaps, 40.0);
    std::printf("%-28s %5zu %9.3f %9.3f %9.3f %12.3f%s\n", busyCount ? "two busy processes" : "idle", s.gaps, s.least,
                s.median, s.most, s.medianError, peer.RealTime() ? "" : " (reader not real-time)");
  }
  // EXPECT: the device answers 300 ms after each command; the next command
  // follows the answer as soon as the runner sees it.
  lintrova::testing::TempDir dir;
  const auto arrivals = dir / "arrivals";
  SimProcess sim(
      {"--telnet-port", "0", "--no-rarura", "--quiet", "--reply-delay", "300", "--record-commands", arrivals.string()});
  if (!sim.Ready()) return std::fprintf(stderr, "ovalis-sim did not start\n"), 1;
  ScriptBench bench;
  const std::string connect = "CONNECT:IP=127.0.0.1," + std::to_string(sim.Port("telnet"));
  if (!Play(bench, connect, "LOOP=30\nQIRC=POWR?\\r\nEXPECT=Pwr,5000\nNEXT\n", 120s))
    return std::fprintf(stderr, "the run failed\n"), 1;
  const auto arrived = ReadArrivals(arrivals);
  std::vector<double> after;
  for (size_t i = 1; i < arrived.size(); ++i)
    after.push_back((arrived[i].micros - arrived[i - 1].micros) / 1000.0 - 300.0);
  const Spread s = SpreadOf(after, 0.0);
  std::printf(
      "EXPECT answered after 300 ms: next command %.3f ms (median) after the answer was due, least %.3f, "
      "most %.3f, over %zu commands\n",
      s.median, s.least, s.most, s.gaps);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--wire") == 0) return RunWire();
  if (argc == 3 && std::strcmp(argv[1], "--soak") == 0) return RunSoak(std::max(1, std::atoi(argv[2])));
  if (argc != 1) return std::fprintf(stderr, "usage: script_timing_bench [--soak SECONDS | --wire]\n"), 2;
  return RunTable();
}
