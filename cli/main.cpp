// lintrova-cli: the console front end. It takes the program's own switches
// (its command line is its arguments joined with single blanks), shows every
// message of the program on standard error and answers every question with
// its default. Traffic is printed on standard output as the log lines of the
// single form. Options of its own start with "-".
//
// Exit codes: 0 success, 1 a failure at run time (no connection, a lost
// one), 2 a usage error (unknown option, missing value, refused switch),
// 130 interrupted by Ctrl+C.
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "app/lintrova_app.h"
#include "app/session_commands.h"
#include "settings/settings_table.h"
#include "cli/console_traffic.h"
#include "cli/console_window_status.h"
#include "cli/discover_command.h"
#include "platform/component_host.h"
#include "cli/dry_run.h"
#include "cli/script_console.h"
#include "cli/port_listing.h"
#include "cli/session_loop.h"
#include "connections/serial_port.h"
#include "connections/serial_port_list.h"
#include "platform/version.h"

namespace {

struct CliOptions {
  bool dryRun = false;
  bool listPorts = false;
  bool json = false;
  bool help = false;
  bool version = false;
  std::string commandLine;
  std::string sessionFile;  // --session FILE, or a session file among the arguments
  lintrova::SessionOptions session;
  lintrova::ConsoleTrafficOptions traffic;
  lintrova::ConsoleSaveOptions saves;
};

constexpr int kUsageError = 2;

constexpr const char* kUsage =
    "usage: lintrova-cli [OPTION...] [SWITCH...]\n"
    "  SWITCH       the program's switches, e.g. /IP=127.0.0.1,2001 or /COM1,9600,N,8,1,N\n"
    "               (lintrova-cli /help lists them)\n"
    "  --dry-run    print the connection that the switches (or the session) select and exit;\n"
    "               nothing is changed\n"
    "  --session FILE  open the session file FILE (its display settings, keys and connection)\n"
    "  --list-ports print the serial ports of this machine and exit\n"
    "  --json       with --dry-run or --list-ports: print one JSON value\n"
    "  --send TEXT  send TEXT as a command string (%NN and backslash escapes) once connected\n"
    "  --for SECS   end the session after SECS seconds (the end of input then does not end it)\n"
    "  --quiet-time SECS  at the end of input, wait until the device has been quiet this long (1)\n"
    "  --discover   find the Ovalis interfaces on the local subnets, print them and exit\n"
    "  --subnet A   with --discover: ask the subnet address A too (repeatable)\n"
    "  --json       with --discover: print a JSON array instead of a table\n"
    "               LINTROVA_DISCOVERY_BROADCAST=ADDR,... replaces the local subnets\n"
    "  --register-component PATH / --unregister-component PATH\n"
    "               write (or remove) the component library's identifiers in the profile\n"
    "  --script FILE  play the script FILE (- reads it from standard input) on the connection\n"
    "               that the switches select, or on the one its CONNECT line opens; the session\n"
    "               ends with the run. Exit codes: 0 the run reached END or its last line and\n"
    "               every command was sent; 1 an error message ended the run, a command could\n"
    "               not be sent, or the connection failed or was lost; 2 the script did not\n"
    "               pass validation (the message is on standard error); 130 interrupted (SIGINT)\n"
    "  --help, -h   print this text (also --usage)\n"
    "  --version    print the version\n";

constexpr const char* kExitCodes =
    "exit codes: 0 success, 1 failure at run time, 2 usage error, 130 interrupted\n";

void PrintUsage(std::ostream& out) { out << kUsage << lintrova::kTrafficUsage << kExitCodes; }

// A usage error: one line that says what is wrong and where help is.
bool Refuse(const std::string& what) {
  std::cerr << "lintrova-cli: " << what << " (try 'lintrova-cli --help')\n";
  return false;
}

// Returns false (after printing why) when an option is not known.
bool ParseArguments(int argc, char** argv, CliOptions& options) {
  std::vector<std::string> switches;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--dry-run") {
      options.dryRun = true;
    } else if (arg == "--session") {
      if (i + 1 >= argc) return Refuse("--session needs a file name");
      options.sessionFile = argv[++i];
    } else if (arg == "--list-ports") {
      options.listPorts = true;
    } else if (arg == "--json") {
      options.json = true;
    } else if (arg == "--help" || arg == "-h" || arg == "--usage") {
      options.help = true;
    } else if (arg == "--version") {
      options.version = true;
    } else if (std::string error; lintrova::TakeSessionOption(argc, argv, i, options.session, error)) {
      if (!error.empty()) return Refuse(error);
    } else if (auto taken = lintrova::TakeTrafficOption(argc, argv, i, options.traffic);
               taken != lintrova::OptionTaken::No ||
               (taken = lintrova::TakeSaveOption(argc, argv, i, options.saves)) != lintrova::OptionTaken::No) {
      if (taken == lintrova::OptionTaken::MissingValue) return Refuse(arg + " needs a file name");
    } else if (arg.size() > 1 && arg[0] == '-') {
      return Refuse("unknown option " + arg);
    } else {
      switches.push_back(arg);
    }
  }
  if (options.json && !options.dryRun && !options.listPorts) return Refuse("--json goes with --dry-run or --list-ports");
  // A session file among the arguments is opened like --session; it is taken
  // out before the switches are searched.
  const lintrova::ProgramArguments split = lintrova::SplitProgramArguments(switches);
  options.commandLine = split.switches;
  if (options.sessionFile.empty()) options.sessionFile = split.sessionPath;
  return true;
}

int PrintPorts(const lintrova::ProfileStore& profile, bool json) {
  const auto ports = lintrova::ListSerialPorts(&profile);
  std::cout << (json ? lintrova::DescribePortsJson(ports, profile) : lintrova::DescribePorts(ports, profile));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && (std::string(argv[1]) == "--register-component" || std::string(argv[1]) == "--unregister-component")) {
    lintrova::ProfileStore profile(lintrova::ProfileStore::DefaultPath());
    std::string reason;
    const bool add = std::string(argv[1]) == "--register-component";
    const unsigned code = add ? lintrova::RegisterComponent(profile, argv[2], &reason)
                              : lintrova::UnregisterComponent(profile, argv[2], &reason);
    if (code != LINTROVA_COMPONENT_REGISTER_OK) {
      std::fprintf(stderr, "lintrova-cli: 0x%08X %s\n", code, reason.c_str());
      return 1;
    }
    return 0;
  }
  std::string discoverError;
  if (auto discover = lintrova::ParseDiscoverArguments(argc, argv, discoverError)) {
    lintrova::ProfileStore profile(lintrova::ProfileStore::DefaultPath());
    return lintrova::RunDiscover(*discover, profile, std::cout, std::cerr);
  }
  if (!discoverError.empty()) {
    std::cerr << "lintrova-cli: " << discoverError << "\n" << kUsage;
    return 2;
  }
  CliOptions options;
  if (!ParseArguments(argc, argv, options)) return kUsageError;
  if (options.help) {
    PrintUsage(std::cout);
    return 0;
  }
  if (options.version) {
    const lintrova::Version v = lintrova::ProgramVersion();
    std::printf("lintrova-cli %d.%d.%d.%d\n", v.major, v.minor, v.patch, v.build);
    return 0;
  }
  // The help goes to standard output once; the console prompt would show it
  // a second time on standard error.
  if (lintrova::ParseCommandLine(options.commandLine).options.help) {
    std::cout << lintrova::HelpText();
    return 0;
  }

  lintrova::ProfileStore profile(lintrova::ProfileStore::DefaultPath());
  // A dry run only says what would happen: the profile (the recent address
  // list, the stored port) stays as it was.
  if (options.dryRun || options.listPorts) profile.KeepChangesInMemory();
  if (options.listPorts) return PrintPorts(profile, options.json);
  lintrova::ConsolePrompt prompt(std::cerr);
  lintrova::RequestQueue requests;
  lintrova::CLintrovaApp app(profile, prompt, requests);
  app.sessionPath = options.sessionFile;

  if (!app.InitInstance(options.commandLine)) return kUsageError;
  // A session the user named and that cannot be read ends the run; the
  // message has said why.
  if (app.sessionFailed && !options.sessionFile.empty()) return 1;
  if (options.dryRun) {
    std::cout << (options.json ? lintrova::DescribeConnectionJson(app) : lintrova::DescribeConnection(app));
    return 0;
  }
  if (lintrova::CommandLinePortRefused(app, options.commandLine)) return 1;
  lintrova::ConsoleTraffic traffic(app.settings, lintrova::DocumentFlags::From(app.commandLine), prompt,
                                   options.traffic, std::cout);
  const int rollOverMegabytes = lintrova::GetSetting(profile, lintrova::settings::LfRollOverMB);
  traffic.SetLogRollOverSize(static_cast<std::uintmax_t>(std::max(rollOverMegabytes, 1)) << 20);
  if (!traffic.Start()) return 2;
  lintrova::ConsoleWindowStatus status;
  // A closed standard output (a reader such as "head" that has seen enough)
  // ends the session like a signal instead of killing the program, so the
  // log file and the settings are still written completely.
  std::signal(SIGPIPE, SIG_IGN);
  lintrova::ConsoleScriptLog scriptLog(traffic.logFile());
  int code = lintrova::RunSession(
      app, options.session, traffic.doc(), status,
      [] {
        std::cout.flush();
        return static_cast<bool>(std::cout);
      },
      &scriptLog);
  if (!traffic.SaveAtEnd(options.saves, prompt) && code == 0) code = 1;
  app.ExitInstance();
  return code;
}
