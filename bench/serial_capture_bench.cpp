// How fast device data gets from a serial port to the traffic records, and
// whether any is lost: a pseudo-terminal device floods 20 MB through the real
// serial path (the listener thread reads all that is waiting and records it
// in 129-byte pieces -> TrafficSink) into a sink that counts, checks and logs
// every byte. The same flood, in the same run, is captured by lintrova-cli
// (--data-only, its standard output read by this program) and by tio (its
// standard output read the same way) as the yardstick; when picocom is
// installed, by picocom to its log file as well.
//
//   build-release/bench/serial_capture_bench --benchmark_filter='Cli|Tio'
//
// Compare bytes_per_second of BM_LintrovaCliSerialCapture with
// BM_TioSerialCapture; lost and corrupt must be 0.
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
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <thread>
#include <vector>

#include "connections/connection_manager.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr size_t kFloodBytes = 20u << 20;
constexpr size_t kPatternLength = 251;  // prime: a lost or repeated block shows
constexpr auto kIdleLimit = std::chrono::seconds(5);

// Never a zero byte: the text panes and the console drop NUL from the display
// by design, which is not a loss.
char PatternByte(size_t position) { return static_cast<char>(1 + position % kPatternLength); }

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
  // True once another program has the port open (the pseudo-terminal's
  // master then no longer reports a hang-up).
  bool PortOpened() const {
    pollfd p{master, POLLIN, 0};
    return ::poll(&p, 1, 0) >= 0 && !(p.revents & POLLHUP);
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
    lintrova::PromptErrorSink errors(prompt);
    lintrova::ConnectionManager manager(parameters, {profile, sink, status, errors, requests});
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

// A capturing program started on the device, its standard output read and
// checked here as it comes.
class CapturingProgram {
 public:
  CapturingProgram(const std::vector<std::string>& args, const std::filesystem::path& profile) {
    if (::pipe(input_) != 0 || ::pipe(output_) != 0) return;
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_adddup2(&files, input_[0], 0);  // an input that stays open
    posix_spawn_file_actions_adddup2(&files, output_[1], 1);
    posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
    for (int fd : {input_[0], input_[1], output_[0], output_[1]}) posix_spawn_file_actions_addclose(&files, fd);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    std::vector<std::string> environment{"LINTROVA_PROFILE=" + profile.string(), "PATH=/usr/bin:/bin", "HOME=/tmp"};
    std::vector<char*> argv, envp;
    std::vector<std::string> owned = args;
    for (auto& a : owned) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    started_ = posix_spawn(&pid_, owned[0].c_str(), &files, &attributes, argv.data(), envp.data()) == 0;
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attributes);
    ::close(output_[1]);
    output_[1] = -1;
    if (started_) reader_ = std::thread([this] { ReadOutput(); });
  }
  ~CapturingProgram() {
    Finish();
    for (int fd : {input_[0], input_[1], output_[0]})
      if (fd >= 0) ::close(fd);
  }
  // Ends the program and reads the rest of its output (a program that
  // buffers its output writes its last block only now).
  void Finish() {
    if (started_) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
      reader_.join();
      started_ = false;
    }
  }
  bool Started() const { return started_; }
  size_t Received() const { return received_.load(std::memory_order_acquire); }
  size_t Corrupt() const { return corrupt_.load(); }

 private:
  void ReadOutput() {
    std::vector<char> buffer(256 * 1024);
    for (;;) {
      const ssize_t n = ::read(output_[0], buffer.data(), buffer.size());
      if (n <= 0) {
        if (n < 0 && errno == EINTR) continue;
        return;
      }
      const size_t position = received_.load(std::memory_order_relaxed);
      size_t corrupt = 0;
      for (ssize_t i = 0; i < n; ++i)
        if (buffer[static_cast<size_t>(i)] != PatternByte(position + static_cast<size_t>(i))) ++corrupt;
      corrupt_ += corrupt;
      received_.store(position + static_cast<size_t>(n), std::memory_order_release);
    }
  }

  int input_[2] = {-1, -1};
  int output_[2] = {-1, -1};
  pid_t pid_ = -1;
  bool started_ = false;
  std::thread reader_;
  std::atomic<size_t> received_{0};
  std::atomic<size_t> corrupt_{0};
};

// One program capturing the flood from the first byte to the last.
void CaptureWith(benchmark::State& state, const std::vector<std::string>& command) {
  if (::access(command[0].c_str(), X_OK) != 0) {
    state.SkipWithError((command[0] + " is not installed").c_str());
    return;
  }
  for (auto _ : state) {
    const auto folder = TempFolder();
    Device device;
    std::ofstream(folder / "Lintrova.conf") << "[Ports]\nCOM5=" << device.slavePath << "\n";
    std::vector<std::string> args = command;
    for (auto& a : args)
      if (a == "DEVICE") a = device.slavePath;
    CapturingProgram program(args, folder / "Lintrova.conf");
    if (!program.Started()) {
      state.SkipWithError("the capturing program could not be started");
      return;
    }
    // Both programs configure the line right after opening it; give them time.
    const auto ready = Clock::now() + std::chrono::seconds(10);
    while (!device.PortOpened() && Clock::now() < ready) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const auto start = Clock::now();
    std::thread flood([&] { device.Flood(); });
    const auto end = AwaitAll([&] { return program.Received(); });
    flood.join();
    program.Finish();
    Report(state, std::chrono::duration<double>(end - start).count(), program.Received(), program.Corrupt());
    std::filesystem::remove_all(folder);
  }
}

void BM_LintrovaCliSerialCapture(benchmark::State& state) {
  CaptureWith(state, {LINTROVA_CLI, "/COM5,115200,N,8,1,N", "--data-only", "--for", "600"});
}
BENCHMARK(BM_LintrovaCliSerialCapture)->UseManualTime()->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);

void BM_TioSerialCapture(benchmark::State& state) {
  // tio keeps its last block of output (4096 bytes) in its buffer when it is
  // stopped, so it shows lost=4096 although it read every byte.
  CaptureWith(state, {"/usr/bin/tio", "--mute", "-b", "115200", "DEVICE"});
}
BENCHMARK(BM_TioSerialCapture)->UseManualTime()->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);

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
