// How fast device data gets from a serial port to the traffic records, and
// whether any is lost: a pseudo-terminal device floods 20 MB through the real
// serial path (listener thread -> request queue -> 129-byte reads on the
// "window thread" -> TrafficSink) into a sink that counts, checks and logs
// every byte. When picocom is installed the same flood is captured by it to
// its log file in the same run, as a yardstick.
//
// Counters: bytes_per_second (from the first byte sent until the last one
// is recorded), lost (bytes that never arrived), corrupt (bytes that arrived
// out of place).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <thread>

#include "connections/connection_manager.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr size_t kFloodBytes = 20u << 20;
constexpr size_t kPatternLength = 251;  // prime: a lost or repeated block shows
constexpr auto kIdleLimit = std::chrono::seconds(5);

char PatternByte(size_t position) { return static_cast<char>(position % kPatternLength); }

struct Device {
  int master = -1;
  std::string slavePath;
  Device() {
    int slave = -1;
    char name[256];
    if (::openpty(&master, &slave, name, nullptr, nullptr) != 0) std::abort();
    slavePath = name;
    ::close(slave);
  }
  ~Device() { ::close(master); }
  // The device sends as fast as the port takes it; it gives up when the port
  // takes nothing for a while (nobody reads any more).
  void Flood() const {
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    std::string block(64 * 1024, '\0');
    for (size_t sent = 0; sent < kFloodBytes;) {
      const size_t length = std::min(block.size(), kFloodBytes - sent);
      for (size_t i = 0; i < length; ++i) block[i] = PatternByte(sent + i);
      size_t done = 0;
      while (done < length) {
        const ssize_t n = ::write(master, block.data() + done, length - done);
        if (n > 0) {
          done += static_cast<size_t>(n);
          continue;
        }
        pollfd p{master, POLLOUT, 0};
        if (::poll(&p, 1, static_cast<int>(std::chrono::milliseconds(kIdleLimit).count())) <= 0) return;
      }
      sent += length;
    }
  }
  // True once another program holds the port's advisory lock.
  bool PortTaken() const {
    const int fd = ::open(slavePath.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return false;
    const bool taken = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    return taken;
  }
};

// Stands for the document: counts, checks and logs every response byte.
class CountingLogSink : public lintrova::TrafficSink {
 public:
  explicit CountingLogSink(const std::filesystem::path& log) : log_(std::fopen(log.c_str(), "wb")) {}
  ~CountingLogSink() override { std::fclose(log_); }
  void EchoCommand(const char*, size_t) override {}
  void ShowResponse(const char* data, size_t length) override {
    size_t position = received_.load(std::memory_order_relaxed);
    for (size_t i = 0; i < length; ++i)
      if (data[i] != PatternByte(position + i)) ++corrupt_;
    std::fwrite(data, 1, length, log_);
    received_.store(position + length, std::memory_order_release);
  }
  void EchoTypedChar(char) override {}
  void CommitTypedLine() override {}
  size_t Received() const { return received_.load(std::memory_order_acquire); }
  size_t Corrupt() const { return corrupt_; }

 private:
  std::FILE* log_;
  std::atomic<size_t> received_{0};
  size_t corrupt_ = 0;  // window thread only
};

class NullStatus : public lintrova::WindowStatus {
 public:
  void SetStatusText(int, std::string_view) override {}
  void SetTitle(std::string_view) override {}
};

// Waits until `count()` reaches the flood size or stops growing for a while.
template <typename Count>
Clock::time_point AwaitAll(Count count) {
  size_t last = 0;
  auto lastProgress = Clock::now();
  for (;;) {
    const size_t now = count();
    if (now >= kFloodBytes) return Clock::now();
    if (now != last) {
      last = now;
      lastProgress = Clock::now();
    } else if (Clock::now() - lastProgress > kIdleLimit) {
      return lastProgress;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
}

void Report(benchmark::State& state, double seconds, size_t received, size_t corrupt) {
  state.SetIterationTime(seconds);
  state.counters["bytes_per_second"] = benchmark::Counter(static_cast<double>(received) / seconds);
  state.counters["lost"] = static_cast<double>(kFloodBytes - std::min(received, kFloodBytes));
  state.counters["corrupt"] = static_cast<double>(corrupt);
}

std::filesystem::path TempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "lintrova-bench-XXXXXX").string();
  return ::mkdtemp(pattern.data());
}

void BM_LintrovaSerialCapture(benchmark::State& state) {
  for (auto _ : state) {
    const auto folder = TempFolder();
    Device device;
    lintrova::ProfileStore profile(folder / "Lintrova.conf");
    profile.Write("Ports", "COM5", device.slavePath);
    lintrova::ConnectionParameters parameters;
    parameters.comPort = "COM5";
    parameters.line.baudIndex = 15;  // 115200
    CountingLogSink sink(folder / "capture.log");
    NullStatus status;
    lintrova::ConsolePrompt prompt(std::cerr);
    lintrova::RequestQueue requests;
    lintrova::ConnectionManager manager(parameters, {profile, sink, status, prompt, requests});
    manager.Connect(0);
    if (!manager.state().connectionMade) {
      state.SkipWithError("the pseudo-terminal could not be opened");
      return;
    }
    std::atomic<bool> stop{false};
    std::thread window([&] {
      while (!stop)
        if (auto r = requests.WaitTake(std::chrono::milliseconds(20))) manager.HandleRequest(*r);
    });
    const auto start = Clock::now();
    std::thread flood([&] { device.Flood(); });
    const auto end = AwaitAll([&] { return sink.Received(); });
    stop = true;
    window.join();
    manager.TearDown();
    flood.join();
    Report(state, std::chrono::duration<double>(end - start).count(), sink.Received(), sink.Corrupt());
    std::filesystem::remove_all(folder);
  }
}
BENCHMARK(BM_LintrovaSerialCapture)->UseManualTime()->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);

void BM_PicocomCapture(benchmark::State& state) {
  const char* picocom = "/usr/bin/picocom";
  if (::access(picocom, X_OK) != 0) {
    state.SkipWithError("picocom is not installed");
    return;
  }
  for (auto _ : state) {
    const auto folder = TempFolder();
    const auto log = folder / "picocom.log";
    Device device;
    // picocom ends at the end of its input: give it an input that stays open.
    int input[2];
    if (::pipe(input) != 0) {
      state.SkipWithError("no pipe");
      return;
    }
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_adddup2(&files, input[0], 0);
    posix_spawn_file_actions_addclose(&files, input[0]);
    posix_spawn_file_actions_addclose(&files, input[1]);
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> args{picocom, "-q", "-b", "115200", "--logfile", log.string(), device.slavePath};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // Its own process group, so that nothing it signals reaches this one.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, picocom, &files, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attributes);
    if (spawned != 0) {
      state.SkipWithError("picocom could not be started");
      return;
    }
    const auto ready = Clock::now() + std::chrono::seconds(10);
    while (!device.PortTaken() && Clock::now() < ready) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // picocom configures the line right after taking the lock; give it time.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const auto start = Clock::now();
    std::thread flood([&] { device.Flood(); });
    const auto end = AwaitAll([&] {
      struct stat st {};
      return ::stat(log.c_str(), &st) == 0 ? static_cast<size_t>(st.st_size) : size_t{0};
    });
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
    ::close(input[0]);
    ::close(input[1]);
    flood.join();
    std::ifstream in(log, std::ios::binary);
    size_t received = 0, corrupt = 0;
    char buffer[65536];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
      for (std::streamsize i = 0; i < in.gcount(); ++i)
        if (buffer[i] != PatternByte(received + static_cast<size_t>(i))) ++corrupt;
      received += static_cast<size_t>(in.gcount());
    }
    Report(state, std::chrono::duration<double>(end - start).count(), received, corrupt);
    std::filesystem::remove_all(folder);
  }
}
BENCHMARK(BM_PicocomCapture)->UseManualTime()->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
