// How the window copes with a device that floods it, measured as the user
// sees it. ovalis-sim floods 20 MB or 200 MB over loopback; the window
// takes it in the 4 Views layout (text and hexadecimal), with a time stamp
// on every chunk, and, in the same run, lintrova-cli takes the same flood
// with hexadecimal groups and time stamps. A relay in front of the
// simulator (bench/flood_relay.h) is the device's door for both.
//
// BM_WindowFlood/<MB>:
//   drawn_s            first byte of the flood sent to the last byte drawn
//                      in every pane: the reader has taken everything, no
//                      frame is waiting, every pane was painted after its
//                      text last changed, and the last line is in view
//   peak_rss_mb        the process's peak resident memory during the flood
//   start_rss_mb       before the flood; cleared_rss_mb after Clear All
//   longest_stall_ms   the longest gap between two ticks of a 5 ms timer on
//                      the window thread, from the first byte until drawn
//   key_max_ms, key_median_ms, keys, keys_lost
//                      a key typed into the terminal pane every 100 ms
//                      during the flood, until its byte reaches the device
//   window_cpu_s       processor time of the window thread; process_cpu_s
//                      of the whole process (reader, relay, window)
// BM_ConsoleFlood/<MB>: the console front end, taken_s (first byte sent to
//   the program's exit, its output written to a file), peak_rss_mb and
//   process_cpu_s.
// BM_FloodFourViews: the panes alone, fed from a thread in 256-byte chunks
//   as the document would, until drawn.
//
//   QT_QPA_PLATFORM=offscreen pane_flood_bench [--benchmark_filter=...]
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "app/lintrova_app.h"
#include "app/qt/main_frame.h"
#include "app/qt/terminal_session.h"
#include "settings/settings_table.h"
#include "app/window_commands.h"
#include "bench/flood_relay.h"
#include "bench/process_memory.h"
#include "platform/user_prompt.h"
#include "tests/sim/sim_process.h"
#include "tests/support/temp_dir.h"
#include "traffic/qt/pane_views.h"
#include "traffic/qt/qt_pane_output.h"

extern char** environ;

namespace lintrova {
namespace {

using bench::Clock;
constexpr size_t kChunk = 256;
constexpr int kKeyIntervalMs = 100;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// The event loop's stalls: a 5 ms timer on the window thread notes the gap
// between two of its ticks.
struct StallMeter {
  QTimer ticker;
  Clock::time_point lastTick{};
  std::vector<std::pair<Clock::time_point, Clock::duration>> gaps;  // tick, gap before it
  StallMeter() {
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, [this] {
      const auto now = Clock::now();
      if (lastTick != Clock::time_point{}) gaps.emplace_back(now, now - lastTick);
      lastTick = now;
    });
  }
  void Start() { ticker.start(5); }
  // The longest gap that ended within [from, to], in milliseconds.
  double LongestMs(Clock::time_point from, Clock::time_point to) const {
    Clock::duration longest{};
    for (const auto& [tick, gap] : gaps)
      if (tick >= from && tick <= to) longest = std::max(longest, gap);
    return Seconds(longest) * 1000;
  }
};

// When each pane's text last changed and when it was last painted.
class DrawWatch : public QObject {
 public:
  explicit DrawWatch(const std::array<CPaneView*, kPaneCount>& views) : views_(views) {
    for (int pane = 0; pane < kPaneCount; ++pane) {
      CRichEditComm* edit = views_[pane]->edit();
      edit->viewport()->installEventFilter(this);
      connect(edit->document(), &QTextDocument::contentsChanged, this, [this, pane] { changed_[pane] = Clock::now(); });
    }
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint)
      for (int pane = 0; pane < kPaneCount; ++pane)
        if (watched == views_[pane]->edit()->viewport()) painted_[pane] = Clock::now();
    return false;
  }
  // Every pane painted since its text last changed, and scrolled to its end.
  bool AllDrawn() const {
    for (int pane = 0; pane < kPaneCount; ++pane) {
      if (views_[pane]->isVisible() && changed_[pane] > painted_[pane]) return false;
      const QScrollBar* bar = views_[pane]->edit()->verticalScrollBar();
      if (bar->value() != bar->maximum()) return false;
    }
    return true;
  }
  // The pane's last line of traffic: marker lines ("--- ... ---", the end of
  // the session) and empty lines after it are passed over.
  QString LastTrafficLine(int pane) const {
    for (QTextBlock b = views_[pane]->edit()->document()->lastBlock(); b.isValid(); b = b.previous())
      if (!b.text().isEmpty() && !b.text().startsWith(QStringLiteral("---"))) return b.text();
    return {};
  }

 private:
  std::array<CPaneView*, kPaneCount> views_;
  std::array<Clock::time_point, kPaneCount> changed_{}, painted_{};
};

std::array<CPaneView*, kPaneCount> Views(const CMainFrame& frame) {
  return {frame.view(0), frame.view(1), frame.view(2), frame.view(3)};
}

std::vector<std::string> FloodSim(size_t bytes) {
  return {"--telnet-port", "0", "--no-rarura", "--quiet", "--flood", std::to_string(bytes), "--close-after-flood"};
}

// Types "x" into the terminal pane every kKeyIntervalMs from another thread
// (so a busy window thread delays the key, not the typing) until the flood
// has been sent.
class Typist {
 public:
  Typist(QWidget* pane, bench::FloodRelay& relay) {
    thread_ = std::thread([this, pane, &relay] {
      while (!stop_ && !relay.FloodStarted()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      relay.KeepFromNowOn();
      while (!stop_ && !relay.SimClosed()) {
        typed_.push_back(Clock::now());
        QCoreApplication::postEvent(pane, new QKeyEvent(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x"));
        std::this_thread::sleep_for(std::chrono::milliseconds(kKeyIntervalMs));
      }
    });
  }
  ~Typist() { Stop(); }
  // The times the keys were typed.
  const std::vector<Clock::time_point>& Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    return typed_;
  }

 private:
  std::atomic<bool> stop_{false};
  std::vector<Clock::time_point> typed_;
  std::thread thread_;
};

void ReportKeys(benchmark::State& state, const std::vector<Clock::time_point>& typed,
                const std::vector<Clock::time_point>& arrived) {
  std::vector<double> latencies;
  for (size_t k = 0; k < typed.size() && k < arrived.size(); ++k)
    latencies.push_back(Seconds(arrived[k] - typed[k]) * 1000);
  std::sort(latencies.begin(), latencies.end());
  state.counters["keys"] = static_cast<double>(typed.size());
  state.counters["keys_lost"] = static_cast<double>(typed.size() - latencies.size());
  state.counters["key_max_ms"] = latencies.empty() ? 0 : latencies.back();
  state.counters["key_median_ms"] = latencies.empty() ? 0 : latencies[latencies.size() / 2];
}

// Runs the event loop until `done` holds (or the limit passes).
template <typename Done>
bool RunUntil(Done done, std::chrono::seconds limit) {
  const auto deadline = Clock::now() + limit;
  while (!done()) {
    if (Clock::now() > deadline) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  return true;
}

void BM_WindowFlood(benchmark::State& state) {
  const auto total = static_cast<size_t>(state.range(0)) * 1024 * 1024;
  for (auto _ : state) {
    testing::SimProcess sim(FloodSim(total));
    if (!sim.Ready()) return state.SkipWithError("ovalis-sim did not start");
    bench::FloodRelay relay(sim.Port("telnet"));
    testing::TempDir dir;
    ProfileStore store(dir / "p.conf");
    PutSetting(store, settings::TimestampResponseChunks, 1);
    RecordingPrompt prompt;
    RequestQueue requests;
    CLintrovaApp app(store, prompt, requests);
    app.InitInstance("/QUORIL /IP=127.0.0.1," + std::to_string(relay.Port()));
    CMainFrame frame(app);
    TerminalSession session(app, frame);
    frame.resize(1200, 800);
    frame.Dispatch(cmd::kFourViews);
    frame.Dispatch(cmd::kTimeStamp);
    QCoreApplication::processEvents();
    const double startRss = bench::RssMb();
    bench::ResetPeakRss();
    const double windowCpuBefore = bench::ThreadCpuSeconds();
    const double processCpuBefore = bench::ProcessCpuSeconds();

    DrawWatch draw(Views(frame));
    StallMeter stalls;
    stalls.Start();
    Typist typist(frame.view(0)->edit(), relay);
    // The device closes the session after the flood; the reader says so
    // through a message, and the window offers the set-up dialog, which is
    // closed here once everything is drawn.
    Clock::time_point drawnAt{};
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
      if (drawnAt == Clock::time_point{} && relay.SimClosed() && !prompt.Messages().empty() &&
          frame.paneOutput().Idle() && draw.AllDrawn())
        drawnAt = Clock::now();
      if (drawnAt != Clock::time_point{})
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) dialog->reject();
    });
    watch.start(5);
    frame.show();  // the first paint connects
    const bool finished =
        RunUntil([&] { return drawnAt != Clock::time_point{} && QApplication::activeModalWidget() == nullptr; },
                 std::chrono::seconds(900));
    stalls.ticker.stop();
    watch.stop();
    const double peakRss = bench::PeakRssMb();
    const double windowCpu = bench::ThreadCpuSeconds() - windowCpuBefore;
    const double processCpu = bench::ProcessCpuSeconds() - processCpuBefore;
    ReportKeys(state, typist.Stop(), relay.KeyArrivals());
    const bool lastByteShown = draw.LastTrafficLine(3).endsWith(QStringLiteral("[FF]"));

    frame.Dispatch(cmd::kClearAll);
    const auto cleared = Clock::now() + std::chrono::milliseconds(500);
    RunUntil([&] { return Clock::now() > cleared; }, std::chrono::seconds(5));

    if (!finished) state.SkipWithError("the window did not finish drawing within 900 s");
    const double drawn = finished ? Seconds(drawnAt - relay.FloodStart()) : 0;
    state.SetIterationTime(drawn);
    state.counters["drawn_s"] = drawn;
    state.counters["received_MB"] = static_cast<double>(relay.BytesToReceiver()) / (1024 * 1024);
    state.counters["last_byte_shown"] = lastByteShown ? 1 : 0;
    state.counters["longest_stall_ms"] = stalls.LongestMs(relay.FloodStart(), drawnAt);
    state.counters["start_rss_mb"] = startRss;
    state.counters["peak_rss_mb"] = peakRss;
    state.counters["cleared_rss_mb"] = bench::RssMb();
    state.counters["window_cpu_s"] = windowCpu;
    state.counters["process_cpu_s"] = processCpu;
  }
}

pid_t SpawnCli(const std::vector<std::string>& args, const std::string& out, const std::string& profile) {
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

void BM_ConsoleFlood(benchmark::State& state) {
  const auto total = static_cast<size_t>(state.range(0)) * 1024 * 1024;
  for (auto _ : state) {
    testing::SimProcess sim(FloodSim(total));
    if (!sim.Ready()) return state.SkipWithError("ovalis-sim did not start");
    bench::FloodRelay relay(sim.Port("telnet"));
    testing::TempDir dir;
    {
      ProfileStore store(dir / "p.conf");
      PutSetting(store, settings::TimestampResponseChunks, 1);
    }
    const pid_t pid = SpawnCli({LINTROVA_CLI, "/QUORIL", "/IP=127.0.0.1," + std::to_string(relay.Port()), "/NOPOPUP",
                                "--hex", "--timestamps", "--for", "900"},
                               (dir / "cli.txt").string(), (dir / "p.conf").string());
    if (pid < 0) return state.SkipWithError("lintrova-cli could not be started");
    // It ends when the device closes the session. Its peak memory is read
    // while it runs (the kernel's figure after a spawn counts this process).
    int status = 0;
    rusage usage{};
    long peakKb = 0;
    while (::wait4(pid, &status, WNOHANG, &usage) == 0) {
      peakKb = std::max(peakKb, bench::StatusKb("VmHWM", std::to_string(pid)));
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    const auto end = Clock::now();
    const double taken = relay.FloodStarted() ? Seconds(end - relay.FloodStart()) : 0;
    state.SetIterationTime(taken);
    state.counters["taken_s"] = taken;
    state.counters["received_MB"] = static_cast<double>(relay.BytesToReceiver()) / (1024 * 1024);
    state.counters["peak_rss_mb"] = static_cast<double>(peakKb) / 1024.0;
    state.counters["process_cpu_s"] = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                                      static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  }
}

size_t PanesOnlyBytes() {
  const char* mb = std::getenv("LINTROVA_FLOOD_MB");
  return static_cast<size_t>(mb ? std::atof(mb) : 20.0) * 1024 * 1024;
}

std::string Chunk(size_t n) {
  std::string chunk;
  for (size_t i = 0; i < kChunk; ++i) chunk += static_cast<char>(0x20 + (n * 7 + i) % 0x5F);
  chunk[kChunk - 2] = '\r';
  chunk[kChunk - 1] = '\n';
  return chunk;
}

std::string Hex(const std::string& bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size() * 4);
  for (unsigned char b : bytes) {
    out += '[';
    out += digits[b >> 4];
    out += digits[b & 15];
    out += ']';
  }
  return out;
}

std::string Stamp(size_t n) {
  char text[32];
  std::snprintf(text, sizeof text, "\r\n%02zu:%02zu:%02zu:%03zu  ", n / 3600000 % 24, n / 60000 % 60, n / 1000 % 60,
                n % 1000);
  return text;
}

void BM_FloodFourViews(benchmark::State& state) {
  const size_t chunks = PanesOnlyBytes() / kChunk;
  for (auto _ : state) {
    testing::TempDir dir;
    ProfileStore store(dir / "p.conf");
    RecordingPrompt prompt;
    RequestQueue requests;
    CLintrovaApp app(store, prompt, requests);
    if (const char* lines = std::getenv("LINTROVA_SCROLLBACK"))
      PutSetting(store, settings::ScrollbackLines, std::atoi(lines));
    app.InitInstance("/NOPOPUP");
    CMainFrame frame(app);
    frame.resize(1200, 800);
    frame.show();
    frame.Dispatch(cmd::kFourViews);
    QCoreApplication::processEvents();

    DrawWatch draw(Views(frame));
    StallMeter stalls;
    std::atomic<bool> produced{false};
    PaneOutput& panes = frame.panes();
    stalls.Start();
    const auto start = Clock::now();
    std::thread reader([&] {
      for (size_t n = 0; n < chunks; ++n) {
        const std::string chunk = Chunk(n);
        const std::string stamp = Stamp(n);
        panes.InsertText(1, stamp, 0);
        panes.InsertText(1, chunk, 16711680);
        panes.InsertText(3, stamp, 0);
        panes.InsertText(3, Hex(chunk), 16711680);
      }
      produced = true;
    });
    QtPaneOutput& output = frame.paneOutput();
    RunUntil([&] { return produced && output.Idle() && draw.AllDrawn(); }, std::chrono::seconds(900));
    const auto drawnAt = Clock::now();
    const double drawn = Seconds(drawnAt - start);
    reader.join();
    stalls.ticker.stop();

    state.SetIterationTime(drawn);
    state.counters["drawn_s"] = drawn;
    state.counters["longest_stall_ms"] = stalls.LongestMs(start, drawnAt);
    state.counters["MB"] = static_cast<double>(PanesOnlyBytes()) / (1024 * 1024);
  }
}

BENCHMARK(BM_WindowFlood)->Arg(20)->Arg(200)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConsoleFlood)->Arg(20)->Arg(200)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloodFourViews)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lintrova

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
