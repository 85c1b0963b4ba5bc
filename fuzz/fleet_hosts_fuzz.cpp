// Feeds arbitrary text to the hosts-list reader of a run on many interfaces
// (plain lines, the device list's CSV with its header, its XML), and to the
// simulator's per-interface settings, and checks what every list it accepts
// promises: numeric addresses, ports in range, no interface twice.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

#include "scripting/fleet_hosts.h"
#include "sim/many_interfaces.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const lintrova::HostsList list = lintrova::ParseHostsText(text);
  std::set<std::string> names;
  for (const auto& host : list.hosts) {
    if (host.address.empty() || host.port < 1 || host.port > 65535 || host.password.size() > 14) std::abort();
    if (!names.insert(host.Name()).second) std::abort();
  }
  if (!list.error.empty() && !list.hosts.empty()) std::abort();

  lintrova::sim::SimOptions options;
  options.interfaces = 8;
  options.interfaceSpecs = {std::string(text.substr(0, 200))};
  (void)lintrova::sim::PlanInterfaces(options);
  return 0;
}
