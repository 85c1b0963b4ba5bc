/*
 * Parses the simulator's command line into SimOptions and builds the help text. Value options live
 * in a table from option name to a setter that checks the text and stores it; flag options live in
 * a table from name to a bool member; both tables are registered with CLI11 in one pass. Setter
 * problems are collected rather than thrown, and only the first is kept. After parsing, the
 * outcomes are chosen in a fixed order: parse errors, help, version, unknown options, setter
 * errors, then checks on combinations of options.
 */
#include "sim/options.h"

#include "sim/fault_injection.h"

#include <arpa/inet.h>

#include <CLI/CLI.hpp>

#include <charconv>
#include <functional>
#include <map>

#include "connections/telnet_protocol.h"
#include "sim/device_model.h"

namespace lintrova::sim {

namespace {

// The whole text must be a number of type Number within [low, high]; an empty text, trailing
// characters, overflow or a value out of range give nullopt.
template <typename Number>
std::optional<Number> ReadNumber(const std::string& text, Number low, Number high) {
  Number value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < low || value > high)
    return std::nullopt;
  return value;
}

bool IsLoopback(const std::string& address) {
  in6_addr parsed6{};
  if (::inet_pton(AF_INET6, address.c_str(), &parsed6) == 1) return IN6_IS_ADDR_LOOPBACK(&parsed6);
  in_addr parsed{};
  if (::inet_pton(AF_INET, address.c_str(), &parsed) != 1) return false;
  return (ntohl(parsed.s_addr) >> 24) == 127;
}

// Returns the phrase that completes "<option>: ", or empty when the password is usable; commas are
// allowed here.
std::string CheckPassword(const std::string& password) {
  if (password.empty()) return "a password that is not empty";
  if (password.size() > telnet::kMaxPasswordLength)
    return "a password of at most " + std::to_string(telnet::kMaxPasswordLength) + " characters";
  for (const char c : password)
    if (static_cast<unsigned char>(c) < 0x21 || c == 0x7F) return "a password without blanks or control characters";
  return {};
}

// One option that takes a value: it stores the value or returns an error.
using Setter = std::function<std::string(SimOptions&, const std::string& value)>;

// Binds a member pointer and its range into a setter; the uint64_t fields name the type
// explicitly, since their bounds are written as int literals and would not deduce one type.
template <typename Number>
Setter NumberSetter(Number SimOptions::*field, Number low, Number high) {
  return [=](SimOptions& o, const std::string& value) -> std::string {
    const auto number = ReadNumber<Number>(value, low, high);
    // Example: "--telnet-port 70000" ends as the error "--telnet-port: a number from 0 to 65535".
    if (!number) return "a number from " + std::to_string(low) + " to " + std::to_string(high);
    o.*field = *number;
    return {};
  };
}

const std::map<std::string, Setter>& ValueOptions() {
  // A function-local static, built once on first call and kept for the program's life, so the
  // setters bound to it below stay valid.
  static const std::map<std::string, Setter> options{
      {"--address",
       [](SimOptions& o, const std::string& v) -> std::string {
         // A refused address leaves the one already stored in place.
         if (!IsLoopback(v)) return "a loopback address (127.0.0.0/8 or ::1); ovalis-sim listens on loopback only";
         o.address = v;
         return {};
       }},
      {"--telnet-port", NumberSetter(&SimOptions::telnetPort, 0, 65535)},
      {"--password",
       [](SimOptions& o, const std::string& v) { return (o.passwords.administrator = v, CheckPassword(v)); }},
      {"--user-password", [](SimOptions& o, const std::string& v) { return (o.passwords.user = v, CheckPassword(v)); }},
      {"--conn-timeout", NumberSetter(&SimOptions::connTimeoutSeconds, 0, 650000)},
      {"--rarura-base", NumberSetter(&SimOptions::raruraBase, 0, 65535 - 5)},
      {"--rarura-interval", NumberSetter(&SimOptions::raruraIntervalMs, 0, 3'600'000)},
      {"--flood", NumberSetter<std::uint64_t>(&SimOptions::floodBytes, 0, UINT64_MAX / 2)},
      {"--flood-wait", NumberSetter(&SimOptions::floodWaitMs, 0, 3'600'000)},
      {"--garbage", NumberSetter<std::uint64_t>(&SimOptions::garbageBytes, 0, kMaxGarbageBytes)},
      {"--reset-after", NumberSetter(&SimOptions::resetAfterMs, 0, 86'400'000)},
      {"--reply-delay", NumberSetter(&SimOptions::replyDelayMs, 0, 3'600'000)},
      {"--max-sessions", NumberSetter(&SimOptions::maxSessions, 0, 1'000'000)},
      {"--discovery", NumberSetter(&SimOptions::discoveryInterfaces, 0, 250)},
      {"--discovery-first", NumberSetter(&SimOptions::discoveryFirstHost, 1, 254)},
      {"--discovery-port", NumberSetter(&SimOptions::discoveryPort, 1, 65535)},
      {"--discovery-answer-port", NumberSetter(&SimOptions::discoveryAnswerPort, 1, 65535)},
      {"--discovery-delay", NumberSetter(&SimOptions::discoveryDelayMs, 0, 60'000)},
      {"--discovery-flood", NumberSetter(&SimOptions::discoveryFlood, 0, 100'000)},
      {"--interfaces", NumberSetter(&SimOptions::interfaces, 1, 4000)},
      {"--hosts-file",
       [](SimOptions& o, const std::string& v) -> std::string {
         // An empty file name is refused; the option takes any other text as given.
         if (v.empty()) return "a file name";
         o.hostsFile = v;
         return {};
       }},
      {"--record-commands",
       [](SimOptions& o, const std::string& v) -> std::string {
         // "-" is stored like any other name here.
         if (v.empty()) return "a file name, or - for standard output";
         o.recordCommands = v;
         return {};
       }},
  };
  return options;
}

const std::map<std::string, bool SimOptions::*>& FlagOptions() {
  // Each flag names the bool member of SimOptions that it sets to true.
  static const std::map<std::string, bool SimOptions::*> flags{
      {"--pty", &SimOptions::pty},
      {"--stall", &SimOptions::stall},
      {"--quiet", &SimOptions::quiet},
      {"--close-after-flood", &SimOptions::closeAfterFlood},
      {"--discovery-twice", &SimOptions::discoveryTwice},
      {"--discovery-changing", &SimOptions::discoveryChanging},
      {"--discovery-garbage", &SimOptions::discoveryGarbage},
      {"--discovery-single-lines", &SimOptions::discoverySingleLines}};
  return flags;
}

}  // namespace

// Builds a CLI11 parser over a local SimOptions, parses, then returns either the options, a help
// or version request, or an error text.
ParsedOptions ParseOptions(const std::vector<std::string>& args) {
  ParsedOptions parsed;
  SimOptions options;
  CLI::App parser{"ovalis-sim"};
  // Called without names, this drops CLI11's own help flag, so -h and --help can be plain flags
  // handled below.
  parser.set_help_flag();
  parser.allow_extras();  // what is left is reported below, in our words
  bool help = false, version = false, noRarura = false;
  parser.add_flag("-h,--help", help);
  parser.add_flag("--version", version);
  parser.add_flag("--no-rarura", noRarura);
  // Each flag is bound straight to its member of the local options.
  for (const auto& [name, field] : FlagOptions()) parser.add_flag(name, options.*field);
  std::string error;
  // Every --interface adds one spec, in order; each occurrence takes exactly one value.
  parser.add_option("--interface", options.interfaceSpecs)->allow_extra_args(false);
  // Each value option runs its setter on the local options; with TakeLast a repeated option passes
  // only its last value, and error keeps only the first problem found.
  for (const auto& [name, setter] : ValueOptions()) {
    parser
        .add_option_function<std::string>(name,
                                          [&, optionName = name, &set = setter](const std::string& value) {
                                            if (const std::string problem = set(options, value);
                                                !problem.empty() && error.empty())
                                              error = optionName + ": " + problem;
                                          })
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  }
  std::vector<std::string> reversed(args.rbegin(), args.rend());  // CLI11 takes the arguments last first
  try {
    parser.parse(reversed);
  } catch (const CLI::ArgumentMismatch& e) {
    // CLI11 names the option first: "--telnet-port: 1 required TEXT missing".
    const std::string what = e.what();
    // The message is cut at its first colon: "--telnet-port: 1 required TEXT missing" becomes
    // "--telnet-port needs a value".
    return parsed.error = what.substr(0, what.find(':')) + " needs a value", parsed;
  } catch (const CLI::ParseError& e) {
    return parsed.error = std::string(e.what()) + " (try --help)", parsed;
  }
  // Help and version win over unknown options, setter errors and conflicting options.
  if (help) return parsed.help = true, parsed;
  if (version) return parsed.version = true, parsed;
  // Options CLI11 did not know are left as extras; the first one is named.
  if (!parser.remaining().empty())
    return parsed.error = "unknown option " + parser.remaining().front() + " (try --help)", parsed;
  if (!error.empty()) return parsed.error = error, parsed;
  // --no-rarura is applied after parsing and overrides whatever the options held.
  if (noRarura) options.rarura = false;
  // The --interfaces setter never stores 0, so a 0 here cannot have come from --interfaces.
  if (options.interfaces == 0 && (!options.interfaceSpecs.empty() || !options.hostsFile.empty()))
    return parsed.error = "--interface and --hosts-file go with --interfaces N", parsed;
  // Applied only when Required() holds for the pair, and compared after both passwords are stored.
  if (options.passwords.Required() && options.passwords.administrator == options.passwords.user)
    return parsed.error = "--password and --user-password must differ", parsed;
  parsed.options = options;
  return parsed;
}

// The option summary is followed by the device's command help.
std::string HelpText() {
  std::string text =
      "Usage: ovalis-sim [options]\n"
      "\n"
      "Plays an Ovalis network-to-serial interface on a loopback address, with a\n"
      "simple switcher/projector behind it, so that Lintrova has a live device to\n"
      "talk to. Each interface listens on its own address (127.0.0.x), so several\n"
      "can run at once. It prints where it listens, then 'ready', on standard\n"
      "output, and what happens on standard error. SIGINT or SIGTERM end it.\n"
      "\n"
      "Interface:\n"
      "  --address A          loopback address to listen on (default 127.0.0.1;\n"
      "                       only 127.0.0.0/8 and ::1 are accepted)\n"
      "  --telnet-port P      telnet port (default 2323; 0 picks a free port)\n"
      "  --password PW        ask 'Password:' and log in as Administrator with PW\n"
      "                       (at most 14 characters)\n"
      "  --user-password PW   a second password that logs in as User\n"
      "                       Without a password a session logs in as Administrator\n"
      "                       at once. A wrong password is asked for again. The\n"
      "                       password never appears in the simulator's output.\n"
      "  --conn-timeout S     close a session after S idle seconds (default 0: never);\n"
      "                       the time-out command ESC 0*T TC changes it per session\n"
      "  --max-sessions N     close the telnet listener after N sessions (refuse)\n"
      "\n"
      "Many interfaces (one process, one event loop):\n"
      "  --interfaces N       play N interfaces (1-4000) on N loopback addresses\n"
      "                       from --address on (127.0.0.1, 127.0.0.2, ...;\n"
      "                       addresses ending in .0 or .255 are passed over),\n"
      "                       each on the telnet port, with the options above;\n"
      "                       no Rarura ports\n"
      "  --interface I[-J]:S  settings S for interface I (to J), comma-separated:\n"
      "                       password=PW user-password=PW stall refuse\n"
      "                       reply-delay=MS garbage=BYTES reset-after=MS\n"
      "                       conn-timeout=S max-sessions=N (repeatable)\n"
      "  --hosts-file F       write their hosts list (address,port[,password])\n"
      "\n"
      "Rarura ports (two serial ports of the interface, watched at once):\n"
      "  --rarura-base P      first of six Rarura ports (default 2001, so 2001-2006;\n"
      "                       0 picks six free ports)\n"
      "  --rarura-interval MS a controller command every MS milliseconds\n"
      "                       (default 1000; 0: only on demand)\n"
      "  --no-rarura          no Rarura ports\n"
      "                       Ports 1+2, 3+4 and 5+6 are pairs: the first of a pair\n"
      "                       shows a controller's commands, the second the device's\n"
      "                       answers. A line sent to either port of a pair is\n"
      "                       played as a controller command.\n"
      "\n"
      "Pseudo-terminal:\n"
      "  --pty                play the device on a pseudo-terminal instead of the\n"
      "                       network; prints 'pty device /dev/pts/N'\n"
      "\n"
      "Faults, for tests and benchmarks:\n"
      "  --flood BYTES        after the login, send BYTES bytes (byte i is i mod 256)\n"
      "                       at full speed; it starts after the client's first\n"
      "                       command (e.g. '**q') or after --flood-wait MS (1000)\n"
      "  --close-after-flood  close the session normally once a flood is sent\n"
      "  --garbage BYTES      send BYTES pseudo-random bytes before the banner\n"
      "  --stall              accept sessions but never answer\n"
      "  --reset-after MS     drop each session with a TCP reset after MS ms\n"
      "  --reply-delay MS     answer a logged-in client's commands MS ms after each\n"
      "                       arrives (telnet), as a slow device does\n"
      "  SIGUSR1              drop every open session with a TCP reset\n"
      "  Control commands, typed in a logged-in telnet session (or on the pty):\n"
      "    ~reset  ~close  ~stall  ~refuse  ~accept  ~garbage N  ~flood N\n"
      "\n"
      "Discovery (answers the discovery control's requests on loopback):\n"
      "  --discovery N        N simulated interfaces 127.0.0.F ... 127.0.0.(F+N-1)\n"
      "                       answer requests sent to their address or to\n"
      "                       127.255.255.255 (default 0: none)\n"
      "  --discovery-first F  the first interface's last octet (default 2)\n"
      "  --discovery-port P   where requests arrive (default 1231)\n"
      "  --discovery-answer-port P  where answers go (default 1230)\n"
      "  --discovery-delay MS answer each request after MS milliseconds\n"
      "  --discovery-twice    send every answer twice\n"
      "  --discovery-changing a new name with every request (never settles)\n"
      "  --discovery-garbage  a malformed datagram before every answer\n"
      "  --discovery-single-lines  the single-line answers after the identity\n"
      "  --discovery-flood N  N further distinct devices per interface and request\n"
      "\n"
      "Measuring:\n"
      "  --record-commands F  write every command line a client sends, with the\n"
      "                       time it arrived, to file F ('-': standard output):\n"
      "                       '<microseconds> telnet|pty <command>', monotonic\n"
      "                       clock, control bytes as <XX>\n"
      "\n"
      "Other:\n"
      "  --quiet              no event log on standard error\n"
      "  --help, --version\n"
      "\n";
  text += DeviceCommandHelp();
  return text;
}

}  // namespace lintrova::sim
