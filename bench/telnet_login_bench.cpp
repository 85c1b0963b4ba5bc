// The login step sits on the path of every received chunk of a telnet
// connection, so it must keep up with a flood: this measures it on 256-byte
// chunks (the readers' receive size) of the simulator's flood pattern.
#include <benchmark/benchmark.h>

#include <string>

#include "connections/telnet_login.h"

namespace {

void BM_TelnetLoginOnFloodChunks(benchmark::State& state) {
  std::string chunk(256, '\0');
  for (std::size_t i = 0; i < chunk.size(); ++i) chunk[i] = static_cast<char>(i);
  lintrova::TelnetLogin login;
  const lintrova::LoginContext context;
  for (auto _ : state) {
    auto step = login.OnChunk(chunk, context);
    benchmark::DoNotOptimize(step);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(chunk.size()));
}
BENCHMARK(BM_TelnetLoginOnFloodChunks);

}  // namespace
