// Reading an element with many attributes (a hostile session file): the time
// must grow in step with the number of attributes, not with its square. The
// figure per attribute is the same for 10,000 and for 500,000 attributes
// when the reader is linear.
//
//   xml_attributes_bench [--benchmark_...]
#include <benchmark/benchmark.h>

#include <string>

#include "persistence/xml/mem_xml_element.h"

namespace {

std::string ManyAttributes(long count) {
  std::string text = "<?xml version=\"1.0\"?>\n<SessionSettings><Options";
  for (long i = 0; i < count; ++i) text += " a" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
  return text + "/></SessionSettings>\n";
}

void BM_ParseManyAttributes(benchmark::State& state) {
  const std::string text = ManyAttributes(state.range(0));
  for (auto _ : state) {
    lintrova::xml::CMemXMLElement root;
    if (!root.ParseBuffer(text)) state.SkipWithError("the document did not parse");
    benchmark::DoNotOptimize(root.Children().Count());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetBytesProcessed(state.iterations() * static_cast<long>(text.size()));
}
BENCHMARK(BM_ParseManyAttributes)->Arg(10'000)->Arg(80'000)->Arg(500'000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
