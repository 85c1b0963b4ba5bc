// What waiting for a serial device costs, and how soon it is noticed back:
// a DeviceReturnWatch waits for a by-id name in a folder of its own (as for
// an adapter that was pulled), and the benchmark reports the processor time
// the whole process used per second of waiting; then a pseudo-terminal
// appears behind the name and the time until the watch says so is reported.
#include <benchmark/benchmark.h>
#include <pty.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "connections/device_return_watch.h"

namespace {

double ProcessCpuSeconds() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void BM_WaitingForADevice(benchmark::State& state) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::temp_directory_path() / ("lintrova-wait-bench-" + std::to_string(::getpid()));
  fs::create_directories(folder / "by-id");
  const fs::path link = folder / "by-id" / "usb-Quoril_USB_Serial_A10K3-if00-port0";
  const auto wait = std::chrono::milliseconds(state.range(0));
  double cpuPerSecond = 0, noticedMs = 0;
  for (auto _ : state) {
    std::atomic<bool> back{false};
    std::chrono::steady_clock::time_point backAt;
    {
      lintrova::DeviceReturnWatch watch({link.string()}, [&] {
        backAt = std::chrono::steady_clock::now();
        back = true;
      });
      const double cpuBefore = ProcessCpuSeconds();
      std::this_thread::sleep_for(wait);
      cpuPerSecond = (ProcessCpuSeconds() - cpuBefore) / std::chrono::duration<double>(wait).count();
      int master = -1, slave = -1;
      char name[256] = {};
      ::openpty(&master, &slave, name, nullptr, nullptr);
      ::close(slave);
      const auto plugged = std::chrono::steady_clock::now();
      fs::create_symlink(name, link);
      while (!back) std::this_thread::sleep_for(std::chrono::microseconds(200));
      noticedMs = std::chrono::duration<double, std::milli>(backAt - plugged).count();
      fs::remove(link);
      ::close(master);
    }
  }
  state.counters["cpu_ms_per_s_waiting"] = cpuPerSecond * 1000;
  state.counters["noticed_back_ms"] = noticedMs;
  fs::remove_all(folder);
}
BENCHMARK(BM_WaitingForADevice)->Arg(3000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
