// How the window copes with a device that floods it: 20 MB of responses
// arrive from a reader thread in chunks of 256 bytes (what a socket reader
// hands over), in the 4 Views layout with time stamps on every chunk, so the
// response text pane gets the text and the response hexadecimal pane four
// times as much in "[NN]" groups. Reported: the time until everything is
// shown, the longest stall of the window's event loop (measured by a 5 ms
// timer on the window thread), and, as a yardstick, the time to format the
// same lines onto a file the way the console front end prints them.
//
//   pane_flood_bench [--benchmark_...] ; LINTROVA_FLOOD_MB=20 by default
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "app/lintrova_app.h"
#include "app/qt/main_frame.h"
#include "app/qt/terminal_session.h"
#include "settings/settings_table.h"
#include "app/window_commands.h"
#include "platform/user_prompt.h"
#include "tests/sim/sim_process.h"
#include "tests/support/temp_dir.h"
#include "traffic/qt/qt_pane_output.h"

namespace lintrova {
namespace {

constexpr size_t kChunk = 256;

// The event loop's longest stall: a 5 ms timer on the window thread notes the
// longest gap between two of its ticks.
struct StallMeter {
  QElapsedTimer clock;
  QTimer ticker;
  qint64 lastTick = 0;
  qint64 longest = 0;
  StallMeter() {
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, [this] {
      const qint64 now = clock.nsecsElapsed();
      if (lastTick != 0) longest = std::max(longest, now - lastTick);
      lastTick = now;
    });
  }
  void Start() {
    clock.start();
    ticker.start(5);
  }
};

size_t FloodBytes() {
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
  std::snprintf(text, sizeof text, "\r\n%02zu:%02zu:%02zu:%03zu  ", n / 3600000 % 24, n / 60000 % 60,
                n / 1000 % 60, n % 1000);
  return text;
}

void BM_FloodFourViews(benchmark::State& state) {
  const size_t total = FloodBytes();
  const size_t chunks = total / kChunk;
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

    StallMeter stalls;

    std::atomic<bool> produced{false};
    PaneOutput& panes = frame.panes();
    stalls.Start();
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
    while (!produced || output.Backlog() > 0) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QCoreApplication::processEvents();
    const double shownSeconds = stalls.clock.nsecsElapsed() / 1e9;
    reader.join();
    stalls.ticker.stop();

    state.SetIterationTime(shownSeconds);
    state.counters["shown_s"] = shownSeconds;
    state.counters["longest_stall_ms"] = stalls.longest / 1e6;
    state.counters["MB"] = static_cast<double>(total) / (1024 * 1024);
  }
}

// The same lines formatted the way the console front end prints them
// ("RES ASC>>" and "RES HEX>>" with the time stamp) and written to a file.
void BM_ConsoleYardstick(benchmark::State& state) {
  const size_t chunks = FloodBytes() / kChunk;
  for (auto _ : state) {
    std::FILE* out = std::fopen("/dev/null", "w");
    QElapsedTimer clock;
    clock.start();
    for (size_t n = 0; n < chunks; ++n) {
      const std::string chunk = Chunk(n);
      const std::string stamp = Stamp(n).substr(2);
      std::fprintf(out, "\r\nRES ASC>> %s%s", stamp.c_str(), chunk.c_str());
      std::fprintf(out, "RES HEX>> %s%s\r\n", stamp.c_str(), Hex(chunk).c_str());
    }
    std::fclose(out);
    state.SetIterationTime(clock.nsecsElapsed() / 1e9);
  }
}

// The whole path: ovalis-sim floods 20 MB over loopback into the window
// (telnet reader, document, 4 Views with a time stamp on every chunk, the
// panes), and the time until the device has closed the session and every
// pane has shown its text; the event loop's longest stall alongside.
void BM_SimFloodIntoTheWindow(benchmark::State& state) {
  const size_t total = FloodBytes();
  for (auto _ : state) {
    testing::SimProcess sim({"--telnet-port", "0", "--no-rarura", "--quiet", "--flood", std::to_string(total),
                             "--close-after-flood"});
    if (!sim.Ready()) {
      state.SkipWithError("ovalis-sim did not start");
      return;
    }
    testing::TempDir dir;
    ProfileStore store(dir / "p.conf");
    PutSetting(store, settings::TimestampResponseChunks, 1);
    RecordingPrompt prompt;
    RequestQueue requests;
    CLintrovaApp app(store, prompt, requests);
    app.InitInstance("/QUORIL /IP=127.0.0.1," + std::to_string(sim.Port("telnet")));
    CMainFrame frame(app);
    TerminalSession session(app, frame);
    frame.resize(1200, 800);
    frame.Dispatch(cmd::kFourViews);
    frame.Dispatch(cmd::kTimeStamp);

    StallMeter stalls;
    stalls.Start();
    // The device closes the session after the flood; the reader says so, and
    // the window offers the set-up dialog, which is closed here.
    double shownSeconds = 0;
    QTimer done;
    QObject::connect(&done, &QTimer::timeout, [&] {
      if (shownSeconds == 0 && !prompt.Messages().empty() && frame.paneOutput().Backlog() == 0)
        shownSeconds = stalls.clock.nsecsElapsed() / 1e9;
      if (shownSeconds > 0)
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) dialog->reject();
    });
    done.start(5);
    frame.show();  // the first paint connects
    while (shownSeconds == 0 || QApplication::activeModalWidget() != nullptr)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    stalls.ticker.stop();
    state.SetIterationTime(shownSeconds);
    state.counters["shown_s"] = shownSeconds;
    state.counters["longest_stall_ms"] = stalls.longest / 1e6;
    state.counters["MB"] = static_cast<double>(total) / (1024 * 1024);
  }
}

BENCHMARK(BM_SimFloodIntoTheWindow)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloodFourViews)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConsoleYardstick)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lintrova

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
