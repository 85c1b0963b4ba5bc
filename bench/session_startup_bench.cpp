// Start-up to the window's first paint, with and without a last session to
// load ("LoadLastSession" on, a full session file with every section), on
// the offscreen platform. The difference is what opening a session costs
// the user at start-up; it must stay within a few milliseconds.
//
//   session_startup_bench [--benchmark_...]
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>

#include "app/lintrova_app.h"
#include "app/qt/main_frame.h"
#include "app/qt/terminal_session.h"
#include "persistence/session_file.h"
#include "platform/user_prompt.h"
#include "settings/settings_table.h"
#include "tests/support/temp_dir.h"

namespace lintrova {
namespace {

// Notes the first paint of a widget.
class PaintWatcher : public QObject {
 public:
  bool painted = false;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) painted = true;
    return false;
  }
};

void WriteFullSession(const std::filesystem::path& path, const std::filesystem::path& scratchProfile) {
  ProfileStore profile(scratchProfile);
  for (int n = 1; n <= 10; ++n) {
    PutSetting(profile, settings::SkCtrlF, "CMD" + std::to_string(n) + "%0D", n);
    PutSetting(profile, settings::SkShiftFLbl, "Label " + std::to_string(n), n);
  }
  Settings settings;
  ConnectionParameters connection;
  connection.type = CommType::Usb;  // no network and no port at start-up
  if (const auto error = SaveSessionFile(path.string(), {settings, connection, profile, true}, SessionScope::Whole))
    std::fprintf(stderr, "%s\n", error->Message().c_str());
}

void StartUpToFirstPaint(benchmark::State& state, bool withSession) {
  testing::TempDir dir;
  if (withSession) {
    WriteFullSession(dir / "site.qts", dir / "scratch.conf");
    ProfileStore profile(dir / "p.conf");
    PutSetting(profile, settings::LoadLastSession, 1);
    PutSetting(profile, settings::LastSession, (dir / "site.qts").string());
  }
  for (auto _ : state) {
    QElapsedTimer clock;
    clock.start();
    ProfileStore profile(dir / "p.conf");
    RecordingPrompt prompt;
    RequestQueue requests;
    CLintrovaApp app(profile, prompt, requests);
    app.InitInstance("/NOPOPUP");
    CMainFrame frame(app);
    TerminalSession session(app, frame);
    PaintWatcher watcher;
    frame.installEventFilter(&watcher);
    frame.show();
    while (!watcher.painted) QApplication::processEvents(QEventLoop::AllEvents, 5);
    state.SetIterationTime(static_cast<double>(clock.nsecsElapsed()) / 1e9);
    if (withSession && app.connection.label != "site.qts") state.SkipWithError("the session was not loaded");
    frame.hide();
  }
}

void BM_StartUpWithoutSession(benchmark::State& state) { StartUpToFirstPaint(state, false); }
void BM_StartUpWithLastSession(benchmark::State& state) { StartUpToFirstPaint(state, true); }

BENCHMARK(BM_StartUpWithoutSession)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_StartUpWithLastSession)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
}  // namespace lintrova

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
