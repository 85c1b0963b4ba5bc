/*
 * Plans and runs many simulated interfaces on one event loop. PlanInterfaces copies the shared
 * options once per interface with the next usable loopback address, then applies each --interface
 * spec in command-line order, so a later spec overrides an earlier one on the same interface.
 * ManyInterfaces::Open turns the plan into telnet interfaces, or for a refusing interface records
 * a port that nothing listens on; its three containers stay parallel by index. RunManyInterfaces
 * runs the steps in order: plan, raise the descriptor limit, open, announce, write the hosts file,
 * start discovery, then run the loop.
 */
#include "sim/many_interfaces.h"

#include <arpa/inet.h>

#include <csignal>
#include <cstdio>
#include <charconv>
#include <functional>
#include <map>

#include "connections/telnet_protocol.h"
#include "platform/atomic_file.h"
#include "platform/descriptor_limit.h"
#include "sim/command_recorder.h"
#include "sim/discovery_setup.h"
#include "sim/fault_injection.h"

namespace lintrova::sim {

namespace {

// The whole text must be a decimal number within [low, high]; "", "+5", "5ms" and values out of
// range give nullopt.
std::optional<long long> Number(std::string_view text, long long low, long long high) {
  long long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < low || value > high)
    return std::nullopt;
  return value;
}

// Commas are refused here too, since a comma separates the settings of a spec and the fields of a
// hosts-list line.
std::string CheckPassword(std::string_view password) {
  if (password.empty() || password.size() > telnet::kMaxPasswordLength)
    return "a password of 1 to " + std::to_string(telnet::kMaxPasswordLength) + " characters";
  for (const char c : password)
    if (static_cast<unsigned char>(c) < 0x21 || c == 0x7F || c == ',')
      return "a password without blanks, commas or control characters";
  return {};
}

// One "key[=value]" of a spec applied to one interface; the error, if any.
std::string ApplySetting(PlannedInterface& target, std::string_view key, std::optional<std::string_view> value) {
  SimOptions& o = target.options;
  // Needs a value and stores it converted to the field's own type: "reply-delay=200" stores 200,
  // while "reply-delay" alone or "reply-delay=abc" returns the range message.
  const auto number = [&](auto& field, long long low, long long high) -> std::string {
    const auto n = value ? Number(*value, low, high) : std::nullopt;
    if (!n) return std::string(key) + " needs a number from " + std::to_string(low) + " to " + std::to_string(high);
    field = static_cast<std::remove_reference_t<decltype(field)>>(*n);
    return {};
  };
  // A flag only sets its field; "stall=1" is refused.
  const auto flag = [&](bool& field) -> std::string {
    if (value) return std::string(key) + " takes no value";
    field = true;
    return {};
  };
  if (key == "password" || key == "user-password") {
    if (!value) return std::string(key) + " needs a value";
    if (std::string why = CheckPassword(*value); !why.empty()) return std::string(key) + " needs " + why;
    (key == "password" ? o.passwords.administrator : o.passwords.user) = std::string(*value);
    return {};
  }
  if (key == "stall") return flag(o.stall);
  if (key == "refuse") {
    if (value) return "refuse takes no value";
    // refuse changes no option; it marks the plan entry so that Open takes a port without
    // listening on it.
    target.listen = false;
    return {};
  }
  if (key == "reply-delay") return number(o.replyDelayMs, 0, 3'600'000);
  if (key == "garbage") return number(o.garbageBytes, 0, static_cast<long long>(kMaxGarbageBytes));
  if (key == "reset-after") return number(o.resetAfterMs, 0, 86'400'000);
  if (key == "conn-timeout") return number(o.connTimeoutSeconds, 0, 650000);
  if (key == "max-sessions") return number(o.maxSessions, 0, 1'000'000);
  return "unknown setting " + std::string(key);
}

// "I[-J]:setting[,setting]" applied to the plan.
std::string ApplySpec(std::vector<PlannedInterface>& plan, std::string_view spec) {
  // Example "5-7:password=Secret1": the range "5-7" gives from 5 and to 7, and the settings
  // "password=Secret1".
  const std::string where = "--interface " + std::string(spec) + ": ";
  const auto colon = spec.find(':');
  if (colon == std::string_view::npos) return where + "needs the form I:setting or I-J:setting";
  const std::string_view range = spec.substr(0, colon);
  const auto dash = range.find('-');
  const auto count = static_cast<long long>(plan.size());
  const auto from = Number(range.substr(0, dash), 1, count);
  // Without a dash the range is one interface, so "3" gives from and to 3; "7-5", "0" and numbers
  // above the count are refused.
  const auto to = dash == std::string_view::npos ? from : Number(range.substr(dash + 1), 1, count);
  if (!from || !to || *to < *from) return where + "names no interface from 1 to " + std::to_string(count);
  std::string_view settings = spec.substr(colon + 1);
  if (settings.empty()) return where + "names no setting";
  // Each comma-separated item is applied to every interface in the range before the next item; the
  // first error ends the spec, and PlanInterfaces then drops the whole plan.
  while (true) {
    const auto comma = settings.find(',');
    const std::string_view item = settings.substr(0, comma);
    const auto equals = item.find('=');
    const std::string_view key = item.substr(0, equals);
    const std::optional<std::string_view> value =
        equals == std::string_view::npos ? std::nullopt : std::optional(item.substr(equals + 1));
    // Interface numbers are 1-based; the plan index is one less.
    for (long long i = *from; i <= *to; ++i)
      if (std::string error = ApplySetting(plan[static_cast<std::size_t>(i - 1)], key, value); !error.empty())
        return where + error;
    if (comma == std::string_view::npos) break;
    settings.remove_prefix(comma + 1);
  }
  // Checked after every item of the spec, so "password=A,user-password=A" is caught in either
  // order.
  for (long long i = *from; i <= *to; ++i) {
    const auto& p = plan[static_cast<std::size_t>(i - 1)].options.passwords;
    if (p.Required() && p.administrator == p.user) return where + "password and user-password must differ";
  }
  return {};
}

}  // namespace

std::optional<std::string> NthLoopbackAddress(const std::string& first, int steps) {
  in_addr parsed{};
  if (::inet_pton(AF_INET, first.c_str(), &parsed) != 1) return std::nullopt;
  std::uint32_t address = ntohl(parsed.s_addr);
  const auto usable = [](std::uint32_t a) { return (a & 0xFF) != 0 && (a & 0xFF) != 0xFF; };
  // A first address ending in .0 or .255 is refused rather than moved on.
  if (!usable(address)) return std::nullopt;
  for (int i = 0; i < steps; ++i) {
    do {
      ++address;
    } while (!usable(address));
  }
  if ((address >> 24) != 127) return std::nullopt;
  in_addr out{};
  out.s_addr = htonl(address);
  char text[INET_ADDRSTRLEN] = {};
  ::inet_ntop(AF_INET, &out, text, sizeof text);
  return std::string(text);
}

InterfacePlan PlanInterfaces(const SimOptions& options) {
  InterfacePlan plan;
  for (int i = 0; i < options.interfaces; ++i) {
    const auto address = NthLoopbackAddress(options.address, i);
    // One bad address empties the whole plan, so the caller gets either every interface or an
    // error.
    if (!address) {
      plan.error = "--interfaces " + std::to_string(options.interfaces) + " from " + options.address +
                   " would leave 127.0.0.0/8 (or starts at an address ending in .0 or .255)";
      plan.interfaces.clear();
      return plan;
    }
    // Each interface starts from the shared options and listens; Rarura ports are turned off for
    // each.
    PlannedInterface one{options, true};
    one.options.address = *address;
    one.options.rarura = false;
    plan.interfaces.push_back(std::move(one));
  }
  for (const std::string& spec : options.interfaceSpecs) {
    if (std::string error = ApplySpec(plan.interfaces, spec); !error.empty()) {
      plan.error = std::move(error);
      plan.interfaces.clear();
      return plan;
    }
  }
  return plan;
}

ManyInterfaces::ManyInterfaces(EventLoop& loop, const EventLog& log) : loop_(loop), log_(log) {}

ManyInterfaces::~ManyInterfaces() = default;

// Entries are moved into plan_ one at a time, so each stored entry stays at its place while later
// ones are added.
std::string ManyInterfaces::Open(std::vector<PlannedInterface> plan) {
  for (auto& one : plan) {
    plan_.push_back(std::move(one));
    const PlannedInterface& stored = plan_.back();
    if (!stored.listen) {
      // A port that nothing listens on: taken once so that it is a real
      // one even with --telnet-port 0, then closed, so connections to it
      // are refused.
      Listener probe(loop_, stored.options.address, [](int, const std::string&) {});
      // The probe closes when it goes out of scope at the end of this pass, leaving the bound port
      // with no listener.
      if (std::string error = probe.Open(stored.options.telnetPort); !error.empty()) return error;
      refusedPorts_.push_back(probe.Port());
      interfaces_.push_back(nullptr);
      continue;
    }
    // A 0 keeps refusedPorts_ parallel to plan_ for a listening interface.
    refusedPorts_.push_back(0);
    auto telnet = std::make_unique<TelnetInterface>(loop_, stored.options, log_);
    if (std::string error = telnet->Open(); !error.empty()) return error;
    interfaces_.push_back(std::move(telnet));
  }
  return {};
}

std::vector<std::string> ManyInterfaces::Announcements() const {
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < plan_.size(); ++i) {
    const std::string& address = plan_[i].options.address;
    if (interfaces_[i])
      lines.push_back("telnet listening on " + address + ":" + std::to_string(interfaces_[i]->Port()));
    else lines.push_back("telnet refusing on " + address + ":" + std::to_string(refusedPorts_[i]));
  }
  return lines;
}

std::string ManyInterfaces::HostsList() const {
  std::string text = "# " + std::to_string(plan_.size()) + " interfaces played by ovalis-sim\n";
  for (std::size_t i = 0; i < plan_.size(); ++i) {
    // A refusing interface is listed with its probed port, so a run on the list meets a refused
    // connection there.
    const int port = interfaces_[i] ? interfaces_[i]->Port() : refusedPorts_[i];
    text += plan_[i].options.address + "," + std::to_string(port);
    // Only the administrator password is written; a user password never appears in the list.
    if (!plan_[i].options.passwords.administrator.empty()) text += "," + plan_[i].options.passwords.administrator;
    text += "\n";
  }
  return text;
}

void ManyInterfaces::ResetAll() {
  for (auto& telnet : interfaces_)
    if (telnet) telnet->ResetAll();
}

void ManyInterfaces::SetRecorder(CommandRecorder* recorder) {
  for (auto& telnet : interfaces_)
    if (telnet) telnet->SetRecorder(recorder);
}

// Discovery is given the first listening interface's port, or 0 when every interface refuses.
int ManyInterfaces::FirstPort() const {
  for (const auto& telnet : interfaces_)
    if (telnet) return telnet->Port();
  return 0;
}

}  // namespace lintrova::sim

namespace lintrova::sim {

// Failures while opening return 1; a plan error returns 2, as other command-line errors do.
int RunManyInterfaces(EventLoop& loop, const SimOptions& options, const EventLog& log, CommandRecorder& recorder) {
  const auto fail = [](const std::string& error) {
    std::fprintf(stderr, "ovalis-sim: %s\n", error.c_str());
    return 1;
  };
  InterfacePlan plan = PlanInterfaces(options);
  if (!plan.error.empty()) return std::fprintf(stderr, "ovalis-sim: %s\n", plan.error.c_str()), 2;
  // A listener per interface and a few sessions each.
  RaiseDescriptorLimit(static_cast<std::uint64_t>(options.interfaces) * 4 + 256);
  ManyInterfaces many(loop, log);
  if (std::string error = many.Open(std::move(plan.interfaces)); !error.empty()) return fail(error);
  many.SetRecorder(&recorder);
  for (const std::string& line : many.Announcements()) std::printf("%s\n", line.c_str());
  // Written after Open, so the list holds the ports actually bound, also with --telnet-port 0.
  if (!options.hostsFile.empty())
    if (const auto error = WriteFileAtomically(options.hostsFile, many.HostsList())) return fail(error->Message());
  StartedDiscovery discovery = StartDiscovery(options, many.FirstPort());
  if (!discovery.error.empty()) return fail(discovery.error);
  if (discovery.responder) std::printf("%s\n", discovery.announcement.c_str());
  loop.OnSignal(SIGUSR1, [&] {
    log.Line("SIGUSR1: resetting every session");
    many.ResetAll();
  });
  // "ready" follows the announcements and the hosts file, so a reader that waits for it can read
  // the file at once.
  std::printf("ready\n");
  std::fflush(stdout);
  loop.Run();
  return 0;
}

}  // namespace lintrova::sim
