// One script on many interfaces: 10, 100 and 1000 interfaces played by one
// ovalis-sim (--interfaces N, each answering 200 ms after every command),
// a script of two commands each with its EXPECT, run by the fleet runner at
// --parallel 50 (200 for 1000 interfaces). Reports the wall time of the
// whole run, the time per interface, the runner's peak resident memory (the
// simulator is a process of its own and not counted) and how many passed.
//
//   build/bin/fleet_bench --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/process_memory.h"
#include "platform/descriptor_limit.h"
#include "scripting/fleet_runner.h"
#include "tests/sim/sim_process.h"

namespace {

using namespace lintrova;

class Quiet final : public FleetObserver {
 public:
  void SessionEnded(std::size_t, const FleetResult&) override {}
};

void BM_ScriptOnManyInterfaces(benchmark::State& state) {
  const int interfaces = static_cast<int>(state.range(0));
  const int parallel = static_cast<int>(state.range(1));
  RaiseDescriptorLimit(static_cast<std::uint64_t>(parallel) + 64);
  testing::TempDir dir;
  const auto hostsFile = dir / "hosts.txt";
  testing::SimProcess sim({"--interfaces", std::to_string(interfaces), "--address", "127.0.1.1", "--telnet-port",
                           "2323", "--reply-delay", "200", "--quiet", "--hosts-file", hostsFile.string()});
  if (!sim.Ready()) return state.SkipWithError(("ovalis-sim did not start: " + sim.AllOutput()).c_str());
  const HostsList hosts = ReadHostsFile(hostsFile.string());
  if (!hosts.error.empty()) return state.SkipWithError(hosts.error.c_str());
  FleetScript script;
  script.path = "two-checks.txt";
  script.lines = {"BEGIN", "QIRC=POWR1\\r", "EXPECT=Pwr1,2000", "QIRC=VOL?\\r", "EXPECT=Vol40,2000", "END"};
  script.lineNumbers = {1, 2, 3, 4, 5, 6};
  FleetRunOptions options;
  options.parallel = parallel;
  Quiet quiet;
  std::size_t passed = 0;
  double seconds = 0;
  bench::ResetPeakRss();
  const double before = bench::RssMb();
  for (auto _ : state) {
    const FleetRun run = RunFleet(hosts.hosts, script, options, quiet);
    seconds = run.seconds;
    passed = 0;
    for (const auto& r : run.results) passed += r.outcome == FleetOutcome::Passed ? 1 : 0;
    state.SetIterationTime(run.seconds);
  }
  state.counters["interfaces"] = interfaces;
  state.counters["parallel"] = parallel;
  state.counters["passed"] = static_cast<double>(passed);
  state.counters["wall_s"] = seconds;
  state.counters["ms_per_interface"] = seconds * 1000.0 / interfaces;
  state.counters["rss_before_MB"] = before;
  state.counters["peak_rss_MB"] = bench::PeakRssMb();
}
BENCHMARK(BM_ScriptOnManyInterfaces)
    ->Args({10, 50})
    ->Args({100, 50})
    ->Args({1000, 200})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
