/*
 * Turns lintrova-cli's argv into CliOptions in three passes. CLI11 reads the "--" options and
 * leaves unknown ones over instead of refusing them. The values that need checking are then
 * validated and copied in one by one. The leftover arguments are sorted into the program's own
 * switches, a bare device path or an unknown option. The switches then go through the same
 * splitting and command-line parsing the window program uses, which takes out a session file and
 * refuses text that no switch takes. The first problem found ends parsing and is returned as a
 * one-line reason; an empty text means success.
 */
#include "cli/cli_options.h"

#include <CLI/CLI.hpp>

#include <cctype>
#include <charconv>
#include <filesystem>
#include <tuple>
#include <cstdlib>
#include <vector>

#include "app/session_commands.h"
#include "commands/shortcut_keys.h"
#include "settings/command_line.h"
#include "scripting/script_report.h"

namespace lintrova {
namespace {

// The text printed by --help is this, followed by the traffic options and the exit codes (see
// CliUsage).
constexpr const char* kUsage =
    "usage: lintrova-cli [OPTION...] [SWITCH...]\n"
    "  SWITCH       the program's switches, e.g. /IP=127.0.0.1,2001 or /COM1,9600,N,8,1,N\n"
    "               (lintrova-cli /help lists them); after \"--\" every argument is a switch\n"
    "  DEVICE       a serial device by its path, e.g. /dev/ttyUSB0 or a /dev/serial/by-id name,\n"
    "               with the stored line settings, or with its own: /dev/ttyUSB0,115200,N,8,1,N\n"
    "               (the same as /COM/dev/ttyUSB0,...; a path after /COM keeps its case).\n"
    "               An argument that is neither an option, a switch, a device nor a session\n"
    "               file is refused (2)\n"
    "  KEYS         on a terminal every key goes to the device as typed, Ctrl+C too (0x03);\n"
    "               Ctrl+] ends the session (Ctrl+] then d, r or b: DTR, RTS, break; see --dtr)\n"
    "  --dry-run    print the connection that the switches (or the session) select and exit;\n"
    "               nothing is changed\n"
    "  --session FILE  open the session file FILE (its display settings, keys and connection)\n"
    "  --list-ports print the serial ports of this machine and exit\n"
    "  --json       with --dry-run or --list-ports: print one JSON value\n"
    "  --send TEXT  send TEXT as a command string (%NN and backslash escapes) once connected\n"
    "  --send-key NAME  send the command stored for a shortcut key once connected, after --send:\n"
    "               ctrl+f1 .. ctrl+f10, shift+f1 .. shift+f10 (any case); may be repeated, the\n"
    "               keys go in the order given. A key with no command stored fails the run (1).\n"
    "               On a terminal the keys Ctrl+F1..F10 and Shift+F1..F10 send them too\n"
    "  --for SECS   end the session after SECS seconds (the end of input then does not end it)\n"
    "  --quiet-time SECS  at the end of input, wait until the device has been quiet this long (1)\n"
    "  --script FILE  play the script FILE (- reads it from standard input) on the connection\n"
    "               that the switches select, or on the one its CONNECT line opens; the session\n"
    "               ends with the run. Exit codes: 0 the run reached END or its last line and\n"
    "               every command was sent; 1 an error message ended the run, a command could\n"
    "               not be sent, or the connection failed or was lost; 2 the script did not\n"
    "               pass validation (the message is on standard error); 130 interrupted (SIGINT)\n"
    "  --wait       wait for a serial device that is not there yet (\"Waiting for /dev/ttyUSB0...\")\n"
    "               instead of failing\n"
    "  --dtr on|off, --rts on|off  the DTR and RTS lines of the serial port once it is open\n"
    "               (some projectors and switchers need DTR raised); on a terminal Ctrl+] then d\n"
    "               or r toggles them. A driver without modem lines (a pseudo-terminal) is said once\n"
    "  --break      send a break once the serial port is open; on a terminal Ctrl+] then b\n"
    "  --report FILE  with --script: write the checks (EXPECT lines) of the run to FILE, JUnit\n"
    "               XML when it ends in .xml, JSON when it ends in .json; exit 1 when a check\n"
    "               failed\n"
    "  --no-reconnect  end the session when the serial device goes away, instead of waiting\n"
    "               for it (\"Waiting for COM1...\") and going on when it is back\n"
    "  --discover   find the Ovalis interfaces on the local subnets, print them as a table and\n"
    "               exit (0 also when none answers); with --json as a JSON array\n"
    "  --subnet A   with --discover: ask the subnet address A too (repeatable)\n"
    "               LINTROVA_DISCOVERY_BROADCAST=ADDR,... replaces the local subnets\n"
    "  --register-component PATH, --unregister-component PATH\n"
    "               write (or remove) the component library's program identifiers in the\n"
    "               profile section \"Components\"\n"
    "  --recover JOURNAL  with --save FILE and/or --save-html FILE: save the session journal\n"
    "               JOURNAL that a run which ended abruptly left behind (its name is told at\n"
    "               the next start), then remove it; no connection is made\n"
    "  --help, -h   print this text (also --usage)\n"
    "  --version    print the version\n"
    "  An option's value may also follow an equals sign: --session=FILE.\n";

constexpr const char* kExitCodes =
    "exit codes: 0 success, 1 failure at run time, 2 usage error, 130 interrupted (SIGINT)\n"
    "SIGTERM and SIGHUP end the session at once, also while a write waits on the device;\n"
    "what was not written is said, and the run ends with 1.\n"
    "Messages go to standard error, traffic to standard output. Messages are coloured\n"
    "only on a terminal, and never when the NO_COLOR environment variable is set.\n";

// What each option that takes a value needs, for the message when it is
// missing.
struct ValueOption {
  const char* name;
  const char* needs;
};
// Each name is matched against the start of a CLI11 message with the colon included, so "--send:"
// never matches a "--send-key:" message and "--save:" never a "--save-html:" one; an option
// missing from this table keeps CLI11's own wording.
constexpr ValueOption kValueOptions[] = {
    {"--session", "a file name"},
    {"--log", "a file name"},
    {"--save", "a file name"},
    {"--save-html", "a file name"},
    {"--script", "a value"},
    {"--send", "a value"},
    {"--report", "a file name ending in .xml or .json"},
    {"--send-key", "a key name such as ctrl+f1"},
    {"--for", "a value"},
    {"--quiet-time", "a value"},
    {"--subnet", "an address"},
    {"--register-component", "a library path"},
    {"--unregister-component", "a library path"},
    {"--recover", "a journal folder"},
    {"--dtr", "on or off"},
    {"--rts", "on or off"},
    {"--silence-break", "a number of milliseconds"},
};

// CLI11 names the option at the start of its message ("--log: 1 required
// TEXT missing"); the user reads ours.
std::string MissingValueMessage(const std::string& parserMessage) {
  for (const ValueOption& option : kValueOptions) {
    // rfind at position 0 is a starts-with test: "--log: 1 required TEXT missing" becomes "--log
    // needs a file name".
    if (parserMessage.rfind(std::string(option.name) + ":", 0) == 0)
      return std::string(option.name) + " needs " + option.needs;
  }
  return parserMessage;
}

// Seconds for --for and --quiet-time; an empty text, or the reason.
std::string ReadSeconds(const std::string& name, const std::string& value, double& seconds) {
  char* end = nullptr;
  seconds = std::strtod(value.c_str(), &end);
  // strtod must consume the whole text and find at least one digit; the !(seconds >= 0) form also
  // refuses NaN, and the 1e7 ceiling refuses "inf". Example: "2.5" gives 2.5, "2s" stops at 's'
  // and is refused, "-1" is refused.
  if (end == value.c_str() || *end != '\0' || !(seconds >= 0) || seconds > 1e7)
    return name + " needs a number of seconds, not '" + value + "'";
  return {};
}

std::string ApplySessionValues(const CLI::App& parser, const std::string& forText, const std::string& quietText,
                               SessionOptions& session) {
  // One scratch value serves both options; each is written to the session only when its option was
  // given and its own text passed, so an absent --for keeps the session's default.
  double seconds = 0;
  if (parser.count("--for") > 0) {
    if (std::string error = ReadSeconds("--for", forText, seconds); !error.empty()) return error;
    session.seconds = seconds;
  }
  if (parser.count("--quiet-time") > 0) {
    if (std::string error = ReadSeconds("--quiet-time", quietText, seconds); !error.empty()) return error;
    // --quiet-time has a 3600-second cap on top of ReadSeconds' 1e7, so "5000" passes ReadSeconds
    // and is refused here.
    if (seconds > 3600) return "--quiet-time is at most 3600 seconds, not '" + quietText + "'";
    session.quietSeconds = seconds;
  }
  return {};
}

// --send-key names, in the order given, as key codes.
std::string ApplySendKeys(const std::vector<std::string>& names, SessionOptions& session) {
  // Names are converted in the order given and appended, so "--send-key ctrl+f2 --send-key
  // shift+f1" puts ctrl+f2's code first; the first bad name refuses the whole list.
  for (const std::string& name : names) {
    const auto code = ParseShortcutKeyName(name);
    if (!code) return "--send-key needs a key from ctrl+f1 to ctrl+f10 or shift+f1 to shift+f10, not '" + name + "'";
    session.sendKeys.push_back(*code);
  }
  return {};
}

// True for "/dev/ttyUSB0" and "/dev/ttyUSB0,115200,N,8,1,N": an absolute
// path of at least two parts that does not start with a switch name, so
// "/COM1,..." and a mistyped "/CMO5,..." are not paths.
bool IsDevicePath(const std::string& arg) {
  // Only the part before the first comma is the path: "/dev/ttyUSB0,115200,N,8,1,N" is tested as
  // "/dev/ttyUSB0". The need for a second slash is what refuses "/COM1,..." and "/CMO5,..." before
  // any name check.
  const std::string path = arg.substr(0, arg.find(','));
  if (path.size() < 3 || path[0] != '/' || path.find('/', 1) == std::string::npos) return false;
  std::string upper;
  for (const char c : path) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // A case-blind prefix test against the switch names, so "/COM/dev/ttyUSB0,...", which does have
  // a second slash, is still a switch and not a device path.
  for (const char* name : {"/IP", "/COM", "/RARURA", "/NOPOPUP", "/NOCOLOR", "/QUORIL", "/HELP", "/?"})
    if (upper.rfind(name, 0) == 0) return false;
  // A session file (".qts", or any ordinary file) is opened as a session.
  std::error_code ec;
  if (upper.size() > 4 && upper.compare(upper.size() - 4, 4, ".QTS") == 0) return false;
  // A path that exists as an ordinary file is a session file. A character device such as
  // /dev/ttyUSB0 is not a regular file, so it counts as a device, and so does a path that does not
  // exist; the error code keeps the test from throwing.
  return !std::filesystem::is_regular_file(path, ec);
}

// The arguments the parser did not take are the switches, unless one looks
// like an option: then it is an unknown one. After "--" all are switches.
// A device path becomes a "/COM" switch that keeps the path's case, or,
// without line settings, the device to open with the stored ones.
std::string TakeSwitches(const std::vector<std::string>& rest, std::vector<std::string>& switches,
                         std::string& devicePath) {
  // The order of the branches decides: "--" and a leading dash are only special before "--", while
  // device paths are recognised on both sides of it. A lone "-" is too short to be an option and
  // passes as a switch.
  bool optionsEnded = false;
  for (const std::string& arg : rest) {
    if (!optionsEnded && arg == "--") {
      optionsEnded = true;
    } else if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
      return "unknown option " + arg;
    } else if (IsDevicePath(arg) && arg.find(',') != std::string::npos) {
      // A device with line settings becomes "/COM/dev/ttyUSB0,115200,N,8,1,N"; prefixing leaves
      // the path exactly as typed.
      switches.push_back("/COM" + arg);
    } else if (IsDevicePath(arg) && devicePath.empty()) {
      // Only the first bare device path is kept; a second one falls through to the switches.
      devicePath = arg;
    } else {
      switches.push_back(arg);
    }
  }
  return {};
}

}  // namespace

std::string CliUsage() { return std::string(kUsage) + kTrafficUsage + kExitCodes; }

std::string ParseCliOptions(int argc, char** argv, CliOptions& options) {
  CLI::App parser{"lintrova-cli"};
  // Called without arguments, this removes CLI11's own help flag, so -h, --help and --usage only
  // set options.help and the caller decides what to print.
  parser.set_help_flag();
  // Arguments CLI11 does not know are kept for parser.remaining() instead of failing the parse;
  // TakeSwitches sorts them afterwards.
  parser.allow_extras();
  std::string forText, quietText, send, script, silenceText, report;
  std::vector<std::string> sendKeys;
  parser.add_flag("--dry-run", options.dryRun);
  parser.add_flag("--list-ports", options.listPorts);
  parser.add_flag("--json", options.json);
  parser.add_flag("-h,--help,--usage", options.help);
  parser.add_flag("--version", options.version);
  parser.add_flag("--no-reconnect", options.noReconnect);
  parser.add_flag("--wait", options.wait);
  std::string dtrText, rtsText;
  parser.add_option("--dtr", dtrText);
  parser.add_option("--rts", rtsText);
  parser.add_flag("--break", options.session.sendBreak);
  parser.add_option("--session", options.sessionFile);
  parser.add_option("--send", send);
  // One key name per occurrence; the occurrences add up.
  parser.add_option("--send-key", sendKeys)->allow_extra_args(false);
  parser.add_option("--for", forText);
  parser.add_option("--quiet-time", quietText);
  parser.add_option("--script", script);
  parser.add_option("--report", report);
  parser.add_flag("--timestamps", options.traffic.timestamps);
  parser.add_flag("--hex", options.traffic.hex);
  parser.add_flag("--data-only", options.traffic.dataOnly);
  parser.add_flag("--timing", options.traffic.timing);
  parser.add_option("--silence-break", silenceText);
  parser.add_option("--log", options.traffic.logFile);
  parser.add_option("--save", options.saves.text);
  parser.add_option("--save-html", options.saves.html);
  parser.add_flag("--discover", options.discover);
  parser.add_option("--subnet", options.subnets)->allow_extra_args(false);
  parser.add_option("--register-component", options.registerComponent);
  parser.add_option("--unregister-component", options.unregisterComponent);
  parser.add_option("--recover", options.recover);
  try {
    parser.parse(argc, argv);
  } catch (const CLI::ArgumentMismatch& e) {
    return MissingValueMessage(e.what());
  } catch (const CLI::ParseError& e) {
    return e.what();
  }
  // An option given an empty value, as in "--log=", passes the parser, so it is refused here.
  for (const char* name : {"--session", "--log", "--save", "--save-html"}) {
    if (parser.count(name) > 0 && parser.get_option(name)->as<std::string>().empty())
      return std::string(name) + " needs a file name";
  }
  if (parser.count("--silence-break") > 0) {
    int ms = -1;
    // from_chars refuses a plus sign, leading blanks and any suffix, and it must reach the end of
    // the text. So "250" gives 250, while "250ms" and "+250" are refused. "-5" parses but then
    // fails the ms < 0 test, and anything above kSilenceBreakMaxMs is refused too.
    const auto [end, error] = std::from_chars(silenceText.data(), silenceText.data() + silenceText.size(), ms);
    if (silenceText.empty() || error != std::errc() || end != silenceText.data() + silenceText.size() || ms < 0 ||
        ms > kSilenceBreakMaxMs)
      return "--silence-break takes milliseconds from 0 to " + std::to_string(kSilenceBreakMaxMs) + ", not '" +
             silenceText + "'";
    options.traffic.silenceBreakMs = ms;
  }
  // Pointers into the local texts and the session let one loop check and set both lines. Each line
  // is touched only when its option was given, so an absent --dtr leaves session.dtr as it was.
  for (auto [name, text, level] :
       {std::tuple{"--dtr", &dtrText, &options.session.dtr}, std::tuple{"--rts", &rtsText, &options.session.rts}}) {
    if (parser.count(name) == 0) continue;
    if (*text != "on" && *text != "off") return std::string(name) + " takes on or off, not '" + *text + "'";
    *level = *text == "on";
  }
  // Assigned only when given, so an option that was not given stays unset rather than empty; the
  // --report check below relies on session.script being set by then.
  if (parser.count("--send") > 0) options.session.send = send;
  if (parser.count("--script") > 0) options.session.script = script;
  if (parser.count("--report") > 0) {
    if (!options.session.script) return "--report goes with --script";
    if (const auto refused = CheckScriptReportPath(report)) return *refused;
    options.session.report = report;
  }
  if (std::string error = ApplySessionValues(parser, forText, quietText, options.session); !error.empty()) return error;
  if (std::string error = ApplySendKeys(sendKeys, options.session); !error.empty()) return error;

  std::vector<std::string> switches;
  if (std::string error = TakeSwitches(parser.remaining(), switches, options.devicePath); !error.empty()) return error;
  // These pairing checks come after the switches are taken, so an unknown option is reported
  // before a misplaced --json.
  if (options.json && !options.dryRun && !options.listPorts && !options.discover)
    return "--json goes with --dry-run or --list-ports";
  if (!options.subnets.empty() && !options.discover) return "--subnet goes with --discover";
  for (const char* name : {"--register-component", "--unregister-component"}) {
    if (parser.count(name) > 0 && parser.get_option(name)->as<std::string>().empty())
      return std::string(name) + " needs a library path";
  }
  // A session file among the arguments is opened like --session; it is taken
  // out before the switches are searched.
  const ProgramArguments split = SplitProgramArguments(switches);
  options.commandLine = split.switches;
  // An explicit --session wins over a session file found among the arguments.
  if (options.sessionFile.empty()) options.sessionFile = split.sessionPath;
  // What no switch takes would otherwise be dropped and the stored
  // connection opened: on a control system that is a command sent to the
  // wrong device.
  if (const auto ignored = IgnoredCommandLineText(options.commandLine); !ignored.empty())
    return "'" + ignored.front() + "' is neither an option nor a switch";
  // A bare device path together with a switch that selects a TCP/IP or serial connection would
  // name two connections, so the pair is refused rather than one of them being chosen.
  if (!options.devicePath.empty()) {
    const CommandLineOptions asked = ParseCommandLine(options.commandLine).options;
    if (asked.tcpip || asked.rs232)
      return "the device " + options.devicePath + " and a connection switch were both given";
  }
  return {};
}

}  // namespace lintrova
