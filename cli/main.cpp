// lintrova-cli: the console front end. It takes the program's own switches
// (its command line is its arguments joined with single blanks), shows every
// message of the program on standard error and answers every question with
// its default. Traffic is printed on standard output as the log lines of the
// single form. Options of its own start with "-" (cli_options.h).
//
// Exit codes: 0 success, 1 a failure at run time (no connection, a lost
// one), 2 a usage error (unknown option, missing value, refused switch),
// 130 interrupted by SIGINT (on a terminal Ctrl+C goes to the device). A log
// that stopped on a write error or a save that failed makes a successful run
// end with 1.
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "app/lintrova_app.h"
#include "app/session_commands.h"
#include "settings/settings_table.h"
#include "cli/cli_options.h"
#include "cli/console_traffic.h"
#include "cli/console_window_status.h"
#include "cli/discover_command.h"
#include "platform/component_host.h"
#include "cli/device_wait.h"
#include "cli/dry_run.h"
#include "cli/fleet_command.h"
#include "cli/script_console.h"
#include "cli/script_input.h"
#include "cli/port_listing.h"
#include "cli/session_loop.h"
#include "connections/serial_port.h"
#include "connections/serial_port_list.h"
#include "platform/console_colour.h"
#include "platform/version.h"

namespace {

constexpr int kUsageError = 2;
constexpr int kInterruptedExit = 130;

// A usage error: one line that says what is wrong and where help is.
void Refuse(const std::string& what) {
  const std::string prefix = "lintrova-cli:";
  std::cerr << (lintrova::ColourWanted(STDERR_FILENO) ? lintrova::Coloured(prefix, lintrova::ConsoleColour::Red)
                                                      : prefix)
            << ' ' << what << " (try 'lintrova-cli --help')\n";
}

int PrintPorts(const lintrova::ProfileStore& profile, bool json) {
  const auto ports = lintrova::ProbeSerialPorts(&profile);
  std::cout << (json ? lintrova::DescribePortsJson(ports) : lintrova::DescribePorts(ports));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  lintrova::CliOptions options;
  if (const std::string error = lintrova::ParseCliOptions(argc, argv, options); !error.empty()) {
    Refuse(error);
    return kUsageError;
  }
  if (options.help) {
    std::cout << lintrova::CliUsage();
    return 0;
  }
  if (options.version) {
    const lintrova::Version v = lintrova::ProgramVersion();
    std::printf("lintrova-cli %d.%d.%d.%d\n", v.major, v.minor, v.patch, v.build);
    return 0;
  }
  if (!options.registerComponent.empty() || !options.unregisterComponent.empty()) {
    lintrova::ProfileStore profile(lintrova::ProfileStore::DefaultPath());
    std::string reason;
    const bool add = !options.registerComponent.empty();
    const unsigned code = add ? lintrova::RegisterComponent(profile, options.registerComponent, &reason)
                              : lintrova::UnregisterComponent(profile, options.unregisterComponent, &reason);
    if (code != LINTROVA_COMPONENT_REGISTER_OK) {
      std::fprintf(stderr, "lintrova-cli: 0x%08X %s\n", code, reason.c_str());
      return 1;
    }
    return 0;
  }
  if (options.fleet) {
    lintrova::ProfileStore profile(lintrova::ProfileStore::DefaultPath());
    return lintrova::RunFleetCommand({*options.session.script, options.hosts, options.discover, options.subnets,
                                      options.parallel, options.session.report.value_or(""), options.logDir},
                                     profile, std::cout, std::cerr);
  }
  if (options.discover) {
    lintrova::ProfileStore profile(lintrova::ProfileStore::DefaultPath());
    return lintrova::RunDiscover({options.subnets, options.json}, profile, std::cout, std::cerr);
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
  lintrova::ConsoleWindowStatus status;
  lintrova::ConsoleMessagePrompt prompt(std::cerr, lintrova::ColourWanted(STDERR_FILENO), status);
  lintrova::RequestQueue requests;
  lintrova::CLintrovaApp app(profile, prompt, requests);
  app.sessionPath = options.sessionFile;
  app.devicePath = options.devicePath;

  if (!app.InitInstance(options.commandLine)) return kUsageError;
  // A session the user named and that cannot be read ends the run; the
  // message has said why.
  if (app.sessionFailed && !options.sessionFile.empty()) return 1;
  if (options.noReconnect) app.connection.autoReconnect = false;
  if (options.dryRun) {
    std::cout << (options.json ? lintrova::DescribeConnectionJson(app) : lintrova::DescribeConnection(app));
    return 0;
  }
  if (!options.recover.empty()) {
    if (options.saves.text.empty() && options.saves.html.empty()) {
      Refuse("--recover needs --save FILE or --save-html FILE");
      return kUsageError;
    }
    return lintrova::RecoverJournal(options.recover, options.saves, app.settings, prompt);
  }
  const bool serial =
      app.connection.type == lintrova::CommType::Rs232 || app.connection.type == lintrova::CommType::RaruraRs232;
  if (options.wait && serial && (app.commandLine.rs232 || !options.devicePath.empty())) {
    std::vector<std::string> ports{app.connection.comPort};
    if (app.connection.type == lintrova::CommType::RaruraRs232) ports.push_back(app.connection.comPort2);
    bool sigint = false;
    if (lintrova::WaitForDevices(ports, profile, sigint) == lintrova::DeviceWaitResult::Interrupted)
      return sigint ? kInterruptedExit : 1;
  }
  if (lintrova::CommandLinePortRefused(app, options.commandLine, options.devicePath)) return 1;
  // A script on standard input is read here, bounded like a script file.
  if (options.session.script && *options.session.script == "-") {
    if (const auto code = lintrova::TakeScriptFromStandardInput()) return *code;
  }
  lintrova::ConsoleTraffic traffic(app.settings, lintrova::DocumentFlags::From(app.commandLine), prompt,
                                   options.traffic, std::cout);
  const int rollOverMegabytes = lintrova::GetSetting(profile, lintrova::settings::LfRollOverMB);
  traffic.SetLogRollOverSize(static_cast<std::uintmax_t>(std::max(rollOverMegabytes, 1)) << 20);
  if (!traffic.Start()) return 2;
  // The session journal keeps the whole session for --save and --save-html
  // (the console can save only what was asked for at its start).
  const std::string journalFolder = lintrova::SessionJournal::DefaultFolder();
  lintrova::TellLeftoverJournals(journalFolder, std::cerr);
  const int journalMegabytes = lintrova::GetSetting(profile, lintrova::settings::SfJournalLimitMB);
  if (!options.saves.text.empty() || !options.saves.html.empty())
    traffic.StartJournal(journalFolder, static_cast<std::uint64_t>(std::max(journalMegabytes, 1)) << 20, prompt);
  // A closed standard output (a reader such as "head" that has seen enough)
  // ends the session like a signal instead of killing the program, so the
  // log file and the settings are still written completely.
  std::signal(SIGPIPE, SIG_IGN);
  lintrova::ConsoleScriptLog scriptLog(traffic.logFile(), prompt);
  int code = lintrova::RunSession(
      app, options.session, traffic.doc(), status,
      [] {
        std::cout.flush();
        return static_cast<bool>(std::cout);
      },
      &scriptLog);
  if (!traffic.SaveAtEnd(options.saves, prompt) && code == 0) code = 1;
  // A log that stopped on an error (a full disk) fails the run.
  if (!traffic.FinishLog(std::cerr) && code == 0) code = 1;
  app.ExitInstance();
  return code;
}
