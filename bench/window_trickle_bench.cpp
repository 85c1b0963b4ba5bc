// The window's cost over an ordinary day: a two-port Rarura session on
// which a controller talks to its device every 10 ms, for a minute, with
// the panes' scrollback already full; the same for an idle connection; and
// the memory the window gives back after Clear All following a flood.
// Processor time, not wall time, is what it reports: the machines these
// run on are shared, and a busy neighbour stretches the wall clock but not
// the processor time a program needs.
//
// BM_Trickle: ovalis-sim plays its Rarura conversation on two pairs of
//   ports, one step every 10 ms on each pair (a command on the first port
//   of the pair and the device's answer on the second: 200 lines a second
//   in all). The window (this process, its panes shown on the offscreen
//   platform, 1200x800, the Vertical layout) watches pair 1+2 and
//   lintrova-cli watches pair 3+4, both in the same run. The panes start
//   full: once connected, each is filled to its scrollback
//   (LINTROVA_SCROLLBACK lines, 20000 by default, as the setting; 1000 is
//   the least the window takes) with lines like the trickle's. Then both
//   are measured for LINTROVA_TRICKLE_S seconds (60 by default):
//     window_cpu_pct    processor time of the whole window process, in % of
//                       one core (readers, window thread, everything)
//     window_thread_pct the window thread alone
//     console_cpu_pct   lintrova-cli over the same seconds
//     window_per_console
//     wakeups_per_s     frames the panes drew per second
//     scrollback_lines  lines in the command pane at the end; rss_mb
// BM_IdleConnected: the same session with the simulator quiet; the window
//   connected, nothing arriving, for LINTROVA_IDLE_S seconds (30):
//   idle_cpu_pct and the number of frames drawn (0 expected).
// BM_ClearAllAfterFlood/<MB>: ovalis-sim floods the window (4 Views, a
//   time stamp on every chunk, the default scrollback of 20000 lines);
//   start_rss_mb with the window shown and connected, before the device
//   is asked for the flood ("~flood N"), full_rss_mb with the flood drawn,
//   peak_rss_mb, cleared_rss_mb one second after Clear All, the C
//   library's heap then (in use; freed but still held), and
//   cleared_trimmed_rss_mb after this benchmark trims the heap itself (the
//   least the window could hold).
//
//   QT_QPA_PLATFORM=offscreen window_trickle_bench [--benchmark_filter=...]
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <malloc.h>

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QTimer>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "app/lintrova_app.h"
#include "app/qt/main_frame.h"
#include "app/qt/terminal_session.h"
#include "app/window_commands.h"
#include "bench/process_memory.h"
#include "platform/user_prompt.h"
#include "settings/settings_table.h"
#include "tests/sim/sim_process.h"
#include "tests/support/temp_dir.h"
#include "traffic/qt/pane_views.h"
#include "traffic/qt/qt_pane_output.h"

extern char** environ;

namespace lintrova {
namespace {

using Clock = std::chrono::steady_clock;

int EnvSeconds(const char* name, int fallback) {
  const char* value = std::getenv(name);
  return value != nullptr && std::atoi(value) > 0 ? std::atoi(value) : fallback;
}

// Runs the window's event loop (blocking, as the program does) for `ms`.
void RunEventsFor(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

// Runs the event loop until `done` holds, looking every 50 ms; false when
// `limitS` seconds passed first.
template <typename Done>
bool RunEventsUntil(Done done, int limitS) {
  const auto deadline = Clock::now() + std::chrono::seconds(limitS);
  while (!done()) {
    if (Clock::now() > deadline) return false;
    RunEventsFor(50);
  }
  return true;
}

// Processor time (user and system) of another process so far, in seconds.
double ProcessCpuSeconds(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const size_t close = text.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  double ticks = 0;
  for (int n = 3; fields >> field; ++n) {  // the fields are numbered from 1; state is 3
    if (n == 14 || n == 15) ticks += std::atof(field.c_str());
    if (n == 15) break;
  }
  return ticks / static_cast<double>(::sysconf(_SC_CLK_TCK));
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

void StopChild(pid_t pid) {
  if (pid <= 0) return;
  ::kill(pid, SIGTERM);
  int status = 0;
  ::waitpid(pid, &status, 0);
}

// The window of the program with its terminal session, on a profile of its
// own; shown (the first paint connects).
struct Window {
  testing::TempDir dir;
  ProfileStore store{dir / "p.conf"};
  RecordingPrompt prompt;
  RequestQueue requests;
  CLintrovaApp app{store, prompt, requests};
  std::unique_ptr<CMainFrame> frame;
  std::unique_ptr<TerminalSession> session;
  size_t frames = 0;

  void Open(const std::string& commandLine) {
    app.InitInstance(commandLine);
    frame = std::make_unique<CMainFrame>(app);
    session = std::make_unique<TerminalSession>(app, *frame);
    frame->resize(1200, 800);
    QObject::connect(&frame->paneOutput(), &QtPaneOutput::frameApplied, [this] { ++frames; });
  }
  int Lines(int pane) const { return frame->view(pane)->edit()->document()->blockCount(); }
  ~Window() {
    session.reset();
    frame.reset();
  }
};

std::vector<std::string> RaruraSim(int intervalMs) {
  return {"--telnet-port", "0", "--rarura-base", "0", "--rarura-interval", std::to_string(intervalMs), "--quiet"};
}

std::string RaruraCommandLine(const testing::SimProcess& sim, int first) {
  return "/NOPOPUP /IP=127.0.0.1," + std::to_string(sim.Port("rarura port " + std::to_string(first))) +
         " /RARURA=" + std::to_string(sim.Port("rarura port " + std::to_string(first + 1)));
}

// Fills the first three panes to `lines` lines, as a long session would
// have left them.
void FillPanes(Window& window, int lines) {
  QtPaneOutput& output = window.frame->paneOutput();
  for (int n = 0; n < lines;) {
    for (int i = 0; i < 500 && n < lines; ++i, ++n)
      for (int pane = 0; pane < 3; ++pane) output.InsertText(pane, "VOL=40\r\n", pane == 0 ? 255 : 16711680);
    output.Flush();
  }
}

// The C library's view of the heap: in use, and freed but still held.
double HeapInUseMb() { return static_cast<double>(::mallinfo2().uordblks) / (1024 * 1024); }
double HeapHeldFreeMb() { return static_cast<double>(::mallinfo2().fordblks) / (1024 * 1024); }

void BM_Trickle(benchmark::State& state) {
  const int seconds = EnvSeconds("LINTROVA_TRICKLE_S", 60);
  for (auto _ : state) {
    testing::SimProcess sim(RaruraSim(10));
    if (!sim.Ready()) return state.SkipWithError("ovalis-sim did not start");
    Window window;
    const int scrollback = EnvSeconds("LINTROVA_SCROLLBACK", 20000);
    PutSetting(window.store, settings::ScrollbackLines, scrollback);
    window.Open(RaruraCommandLine(sim, 1));
    const pid_t cli =
        SpawnCli({LINTROVA_CLI, "/NOPOPUP", "/IP=127.0.0.1," + std::to_string(sim.Port("rarura port 3")),
                  "/RARURA=" + std::to_string(sim.Port("rarura port 4")), "--for", std::to_string(seconds + 120)},
                 (window.dir / "cli.txt").string(), (window.dir / "p.conf").string());
    if (cli < 0) return state.SkipWithError("lintrova-cli could not be started");
    window.frame->show();
    // Connected (which lays the panes out anew), the trickle flowing; then
    // the panes are filled.
    const bool flowing = RunEventsUntil([&] { return window.frames > 50; }, 60);
    FillPanes(window, scrollback);
    const int filled = window.Lines(1);
    if (!flowing || filled < scrollback) {
      StopChild(cli);
      return state.SkipWithError("the trickle did not reach the full panes within 60 s");
    }
    RunEventsFor(2000);

    const double processBefore = bench::ProcessCpuSeconds();
    const double threadBefore = bench::ThreadCpuSeconds();
    const double consoleBefore = ProcessCpuSeconds(cli);
    const size_t framesBefore = window.frames;
    const auto start = Clock::now();
    RunEventsFor(seconds * 1000);
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    const double process = bench::ProcessCpuSeconds() - processBefore;
    const double thread = bench::ThreadCpuSeconds() - threadBefore;
    const double console = ProcessCpuSeconds(cli) - consoleBefore;
    const size_t frames = window.frames - framesBefore;
    StopChild(cli);

    state.SetIterationTime(wall);
    state.counters["window_cpu_pct"] = 100 * process / wall;
    state.counters["window_thread_pct"] = 100 * thread / wall;
    state.counters["console_cpu_pct"] = 100 * console / wall;
    state.counters["window_per_console"] = console > 0 ? process / console : 0;
    state.counters["wakeups_per_s"] = static_cast<double>(frames) / wall;
    state.counters["scrollback_lines"] = window.Lines(0);
    state.counters["rss_mb"] = bench::RssMb();
  }
}

void BM_IdleConnected(benchmark::State& state) {
  const int seconds = EnvSeconds("LINTROVA_IDLE_S", 30);
  for (auto _ : state) {
    testing::SimProcess sim(RaruraSim(0));
    if (!sim.Ready()) return state.SkipWithError("ovalis-sim did not start");
    Window window;
    window.Open(RaruraCommandLine(sim, 1));
    window.frame->show();
    RunEventsFor(3000);  // connected, the first frames drawn
    const double before = bench::ProcessCpuSeconds();
    const size_t framesBefore = window.frames;
    const auto start = Clock::now();
    RunEventsFor(seconds * 1000);
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    state.SetIterationTime(wall);
    state.counters["idle_cpu_pct"] = 100 * (bench::ProcessCpuSeconds() - before) / wall;
    state.counters["frames"] = static_cast<double>(window.frames - framesBefore);
    state.counters["connected_panes_caption"] = window.frame->view(0)->caption()->Text().isEmpty() ? 0 : 1;
  }
}

void BM_ClearAllAfterFlood(benchmark::State& state) {
  const auto total = static_cast<size_t>(state.range(0)) * 1024 * 1024;
  for (auto _ : state) {
    testing::SimProcess sim({"--telnet-port", "0", "--no-rarura", "--quiet", "--close-after-flood"});
    if (!sim.Ready()) return state.SkipWithError("ovalis-sim did not start");
    Window window;
    PutSetting(window.store, settings::TimestampResponseChunks, 1);
    window.Open("/QUORIL /IP=127.0.0.1," + std::to_string(sim.Port("telnet")));
    window.frame->Dispatch(cmd::kFourViews);
    window.frame->Dispatch(cmd::kTimeStamp);
    window.frame->show();  // the first paint connects
    RunEventsFor(3000);
    const double startRss = bench::RssMb();  // shown, connected, the login drawn
    bench::ResetPeakRss();
    window.session->SendCommandString("~flood " + std::to_string(total) + "\\r");
    // The device closes the session after the flood; the window says so
    // and offers the set-up dialog, which is closed here (by a timer, which
    // also runs in the dialog's own event loop).
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [] {
      if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) dialog->reject();
    });
    closer.start(50);
    const bool done =
        RunEventsUntil([&] { return !window.prompt.Messages().empty() && window.frame->paneOutput().Idle(); }, 900);
    RunEventsFor(1000);
    const double fullRss = bench::RssMb();
    const double peakRss = bench::PeakRssMb();
    window.frame->Dispatch(cmd::kClearAll);
    RunEventsFor(1000);
    if (!done) state.SkipWithError("the flood did not end within 900 s");
    state.SetIterationTime(1);
    state.counters["start_rss_mb"] = startRss;
    state.counters["full_rss_mb"] = fullRss;
    state.counters["peak_rss_mb"] = peakRss;
    state.counters["cleared_rss_mb"] = bench::RssMb();
    state.counters["cleared_heap_in_use_mb"] = HeapInUseMb();
    state.counters["cleared_heap_free_held_mb"] = HeapHeldFreeMb();
    state.counters["cleared_minus_start_mb"] = bench::RssMb() - startRss;
    ::malloc_trim(0);  // what is left when everything free goes back
    state.counters["cleared_trimmed_rss_mb"] = bench::RssMb();
  }
}

BENCHMARK(BM_Trickle)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_IdleConnected)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_ClearAllAfterFlood)->Arg(200)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace
}  // namespace lintrova

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
