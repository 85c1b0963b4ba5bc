// Find in a pane over a full scrollback: 20000 lines of device traffic
// (about 1.3 MB) in a real pane text control, searched as the find bar
// does it: the pane's text read afresh, every match counted, the next one
// selected and scrolled into view. Also the search alone, on the bytes.
//
// BM_FindInPane/<case>   the whole Next step (what the user waits for)
// BM_FindAll/<case>      the byte search alone
// Cases: 0 a text on one line only, 1 a text on every line (20000 matches),
// 2 the same without case, 3 bytes (%02...%03 framing), 4 no match.
//
//   QT_QPA_PLATFORM=offscreen pane_find_bench
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <QCheckBox>
#include <QPlainTextEdit>
#include <cstdio>
#include <memory>

#include "traffic/pane_search.h"
#include "traffic/qt/find_bar.h"
#include "traffic/qt/readable_char.h"

namespace lintrova {
namespace {

constexpr int kLines = 20000;

struct Query {
  const char* typed;
  bool matchCase;
};
constexpr Query kQueries[] = {
    {"Out3 In7 vol=12345", true}, {"Vol", true}, {"vol", false}, {"%02PWR%03", true}, {"Mut9", true}};

// Traffic as a pane shows it: time stamps, answers, framed binary replies.
std::string PaneText() {
  std::string text;
  char line[160];
  for (int n = 0; n < kLines; ++n) {
    std::snprintf(line, sizeof line, "%02d:%02d:%02d:%03d  Out%d In%d Out2 In2 Vol%d Pwr1 \x02PWR\x03 Mut%d\n",
                  n / 3600 % 24, n / 60 % 60, n % 60, n % 1000, n % 4 + 1, n % 8, n % 101, n % 2);
    text += line;
  }
  text += "Out3 In7 vol=12345";
  return text;
}

QApplication& App() {
  static int argc = 1;
  static char name[] = "pane_find_bench";
  static char* argv[] = {name, nullptr};
  static QApplication app(argc, argv);
  return app;
}

void BM_FindInPane(benchmark::State& state) {
  App();
  QPlainTextEdit pane;
  pane.document()->setMaximumBlockCount(kLines + 1);
  pane.setPlainText(ReadableText(PaneText()));
  pane.resize(800, 600);
  FindBar bar;
  bar.SetPane(&pane);
  const Query& query = kQueries[state.range(0)];
  bar.field()->setText(QString::fromLatin1(query.typed));
  bar.matchCase()->setChecked(query.matchCase);
  for (auto _ : state) benchmark::DoNotOptimize(bar.FindNext());
  state.counters["matches"] = static_cast<double>(bar.Matches().size());
  state.counters["lines"] = pane.document()->blockCount();
}
BENCHMARK(BM_FindInPane)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

void BM_FindAll(benchmark::State& state) {
  const std::string text = PaneText();
  const Query& query = kQueries[state.range(0)];
  const FindQuery find = MakeFindQuery(query.typed, query.matchCase);
  size_t matches = 0;
  for (auto _ : state) {
    matches = FindAll(text, find).size();
    benchmark::DoNotOptimize(matches);
  }
  state.counters["matches"] = static_cast<double>(matches);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_FindAll)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lintrova

BENCHMARK_MAIN();
