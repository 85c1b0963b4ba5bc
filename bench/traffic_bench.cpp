// How fast the traffic path is: 1 MiB of mixed bytes (mostly printable text
// with line ends, some control and high bytes) in chunks of 129 (a serial
// read), 256 (a socket read) and 4096 bytes (a record's capacity).
//
// BM_ReferenceHexLoop is the yardstick for BM_FormatHexBytes: a plain
// table-driven loop writing the same "[XY]" text into a reused buffer, so the
// ratio of the two comes from one run on one machine.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>

#include "capture/log_file.h"
#include "traffic/lintrova_doc.h"
#include "traffic/render.h"

namespace lintrova {
namespace {

constexpr size_t kDataSize = 1 << 20;

const std::string& MixedBytes() {
  static const std::string data = [] {
    std::mt19937 random(20261212);
    std::string out;
    out.reserve(kDataSize);
    while (out.size() < kDataSize) {
      const unsigned roll = random() % 100;
      if (roll < 85) out += static_cast<char>(0x20 + random() % 0x5F);
      else if (roll < 90) out += "\r\n";
      else if (roll < 95) out += static_cast<char>(random() % 0x20);
      else out += static_cast<char>(0x80 + random() % 0x80);
    }
    out.resize(kDataSize);
    return out;
  }();
  return data;
}

// Calls `handle` with each chunk of the data.
template <typename Handle>
void ForEachChunk(size_t chunk, Handle&& handle) {
  const std::string& data = MixedBytes();
  for (size_t at = 0; at < data.size(); at += chunk) handle(std::string_view(data).substr(at, chunk));
}

void Finish(benchmark::State& state) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kDataSize));
}

// The reference: a table of the 256 groups built once, each byte's group
// copied into a buffer that is reused from chunk to chunk.
void BM_ReferenceHexLoop(benchmark::State& state) {
  static const char digits[] = "0123456789ABCDEF";
  char table[256][4];
  for (int b = 0; b < 256; ++b) {
    table[b][0] = '[';
    table[b][1] = digits[b >> 4];
    table[b][2] = digits[b & 15];
    table[b][3] = ']';
  }
  std::string buffer(static_cast<size_t>(state.range(0)) * 4, ' ');
  for (auto _ : state) {
    ForEachChunk(static_cast<size_t>(state.range(0)), [&](std::string_view chunk) {
      char* out = buffer.data();
      for (const char c : chunk) {
        std::memcpy(out, table[static_cast<unsigned char>(c)], 4);
        out += 4;
      }
      benchmark::DoNotOptimize(buffer.data());
      benchmark::ClobberMemory();
    });
  }
  Finish(state);
}

void BM_FormatHexBytes(benchmark::State& state) {
  for (auto _ : state) {
    ForEachChunk(static_cast<size_t>(state.range(0)), [](std::string_view chunk) {
      std::string hex = CLintrovaUtil::FormatHexBytes(chunk);
      benchmark::DoNotOptimize(hex.data());
    });
  }
  Finish(state);
}

// range(1): 0 all normal, 1 all hexadecimal, 2 low translated, 3 all hidden.
void BM_RenderText(benchmark::State& state) {
  Settings settings;
  const int mapping = static_cast<int>(state.range(1));
  settings.lowCharMap = mapping;
  settings.stdCharMap = settings.highCharMap = mapping == kMapTranslated ? kMapNormal : mapping;
  settings.lineBreakCharMap = true;  // the pattern break is searched for as well
  CLintrovaUtil util(settings);
  for (auto _ : state) {
    ForEachChunk(static_cast<size_t>(state.range(0)), [&](std::string_view chunk) {
      std::string text = util.RenderText(chunk);
      benchmark::DoNotOptimize(text.data());
    });
  }
  Finish(state);
}

void BM_RenderHexWithBreaks(benchmark::State& state) {
  Settings settings;
  settings.userLineBreak = 0;
  settings.userBreakByte = 16;
  settings.lineBreakCharMap = true;
  CLintrovaUtil util(settings);
  for (auto _ : state) {
    ForEachChunk(static_cast<size_t>(state.range(0)), [&](std::string_view chunk) {
      std::string hex = util.RenderHexWithBreaks(chunk);
      benchmark::DoNotOptimize(hex.data());
    });
  }
  Finish(state);
}

void SetTenFilters(Settings& settings) {
  const char* texts[kStringFilterCount] = {"ERROR", "%1B[", "WARN", "\\r", "xyz", "%FF%FE", "OK>", "ping", "%00", "Qq"};
  RecordingPrompt prompt;
  for (int n = 0; n < kStringFilterCount; ++n)
    settings.filters[static_cast<size_t>(n)] = ConvertStringFilter(texts[n], true, prompt);
}

void BM_ApplyStringFilters(benchmark::State& state) {
  Settings settings;
  SetTenFilters(settings);
  CLintrovaUtil util(settings);
  for (auto _ : state) {
    ForEachChunk(static_cast<size_t>(state.range(0)), [&](std::string_view chunk) {
      std::string text = util.ApplyStringFilters(std::string(chunk), FilterForm::Text);
      benchmark::DoNotOptimize(text.data());
    });
  }
  Finish(state);
}

class NullPanes final : public PaneOutput {
 public:
  void InsertText(int, std::string_view text, int) override { benchmark::DoNotOptimize(text.data()); }
  void ClearPane(int) override {}
  void MoveCaretToEnd(int) override {}
  void SetCaption(int, std::string_view) override {}
};

// The whole response path in 4 Views (text and hexadecimal panes) with the
// maker flag and logging of both forms into a real file.
// range(1): 1 puts a time stamp before every chunk;
// range(2): 1 makes the ten filters active.
void BM_ShowResponse(benchmark::State& state) {
  Settings settings;
  settings.splitType = kSplitFourViews;
  settings.timestampResponseChunks = state.range(1) != 0;
  if (state.range(2) != 0) SetTenFilters(settings);
  NullPanes panes;
  RecordingPrompt prompt;
  CFileUtil log;
  CLintrovaDoc doc(settings, DocumentFlags{true, false}, panes);
  if (state.range(1) != 0) doc.ToggleTimeStamp();
  doc.SetLogWriter(&log);
  doc.SetLogging({true, 2, true, false});
  const auto folder = std::filesystem::temp_directory_path() / "lintrova-bench-log";
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    log.LogOpen((folder / "bench.log").string());
    state.ResumeTiming();
    ForEachChunk(static_cast<size_t>(state.range(0)),
                 [&](std::string_view chunk) { doc.ShowResponse(chunk.data(), chunk.size()); });
  }
  log.LogClose();
  std::filesystem::remove_all(folder);
  Finish(state);
}

void ChunkSizes(benchmark::internal::Benchmark* b) {
  for (const int chunk : {129, 256, 4096}) b->Arg(chunk);
}

void ChunkSizesAndMappings(benchmark::internal::Benchmark* b) {
  for (const int chunk : {129, 256, 4096})
    for (const int mapping : {0, 1, 2, 3}) b->Args({chunk, mapping});
}

void ChunkSizesStampsAndFilters(benchmark::internal::Benchmark* b) {
  for (const int chunk : {129, 256, 4096})
    for (const int stamps : {0, 1})
      for (const int filters : {0, 1}) b->Args({chunk, stamps, filters});
}

BENCHMARK(BM_ReferenceHexLoop)->Apply(ChunkSizes);
BENCHMARK(BM_FormatHexBytes)->Apply(ChunkSizes);
BENCHMARK(BM_RenderText)->Apply(ChunkSizesAndMappings);
BENCHMARK(BM_RenderHexWithBreaks)->Apply(ChunkSizes);
BENCHMARK(BM_ApplyStringFilters)->Apply(ChunkSizes);
BENCHMARK(BM_ShowResponse)->Apply(ChunkSizesStampsAndFilters)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lintrova

BENCHMARK_MAIN();
