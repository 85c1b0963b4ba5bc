// Discovery against 200 simulated interfaces on loopback (127.0.0.2 -
// 127.0.0.201, requests to 127.255.255.255 only): the time until the run
// ends, the devices found (all 200, none twice) and the sweeps used, with the
// protocol's own pauses (500 ms after each send, 5 ms of silence ends a
// sweep's collection).
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <set>

#include "discovery/discovery_engine.h"
#include "sim/discovery_responder.h"
#include "tests/support/free_udp_port.h"

namespace {

void BM_Discover200Interfaces(benchmark::State& state) {
  using namespace lintrova::discovery;
  DiscoveryOptions options;
  options.broadcastAddresses = std::vector<std::string>{"127.255.255.255"};
  options.answerPort = lintrova::testing::FreeUdpPort();
  options.devicePort = lintrova::testing::FreeUdpPort();
  lintrova::sim::DiscoveryResponderOptions devices;
  devices.interfaces = static_cast<int>(state.range(0));
  devices.devicePort = options.devicePort;
  devices.answerPort = options.answerPort;
  devices.singleLines = true;
  lintrova::sim::DiscoveryResponder responder(devices);
  std::string error;
  if (!responder.Start(&error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  std::size_t found = 0, distinct = 0;
  int sweeps = 0;
  for (auto _ : state) {
    DeviceList list;
    auto summary = RunDiscovery(list, options, [](const std::string&, const std::string&) {});
    found = list.Records().size();
    std::set<std::string> keys;
    for (const auto& record : list.Records()) keys.insert(record[Field::IpAddress] + record[Field::MacAddress]);
    distinct = keys.size();
    sweeps = summary.sweeps;
  }
  state.counters["found"] = static_cast<double>(found);
  state.counters["distinct"] = static_cast<double>(distinct);
  state.counters["sweeps"] = sweeps;
}
BENCHMARK(BM_Discover200Interfaces)->Arg(200)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
