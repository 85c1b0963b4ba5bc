/*
 * Holds the program-wide state and runs start-up and shutdown. InitInstance parses the command
 * line, may end the process early with the help box or an error, then resolves folders, loads
 * settings and applies the command line. ApplyCommandLine picks one start-up connection source, in
 * priority order: TCP/IP switch, RS-232 switch, bare device path, handed session file, last
 * session. Each source sets startupDialogSuppressed when it settles the connection. The discovery
 * control is optional: without it the Ovalis calls return its unavailability text or leave the
 * chooser unset.
 */
#include "app/lintrova_app.h"

#include <cstdio>
#include <vector>

#include "settings/messages.h"
#include "settings/settings_table.h"
#include "app/session_commands.h"
#include "connections/password.h"
#include "connections/serial_port.h"
#include "persistence/session_file.h"
#include "connections/tcpip_page.h"
#include "platform/error_prompt.h"
#include "platform/process.h"

namespace lintrova {

namespace s = settings;

CLintrovaApp::CLintrovaApp(ProfileStore& profile, UserPrompt& prompt, RequestQueue& requests)
    : profile_(profile),
      prompt_(prompt),
      requests_(requests),
      // The real check by default, so that every front end drops a
      // command-line port that another program holds.
      portChecker_([&profile](const std::string& port) { return CSerial::CheckPort(port, &profile); }) {}

bool CLintrovaApp::InitInstance(const std::string& line) {
  CommandLineResult parsed = ParseCommandLine(line);
  commandLine = parsed.options;
  // Help is tested before the parse error, so a help switch shows the help box even when another
  // switch is malformed.
  if (commandLine.help) {
    PromptMessage help;
    help.text = HelpText();
    help.caption = std::string(kHelpCaption);
    prompt_.Show(help);
    return false;
  }
  // Recorded before the error check, although a parse error then ends start-up anyway.
  ignoredCommandLine = IgnoredCommandLineText(line);
  if (parsed.error) {
    prompt_.Show(MakePrompt(parsed.error->message, parsed.error->text, parsed.error->icon));
    return false;
  }
  // A password the device cannot take would fail at the login; refuse it now.
  if (commandLine.passwordGiven) {
    if (const auto refusal = CheckDevicePassword(commandLine.password)) {
      prompt_.Show(MakePrompt(*refusal, std::string(refusal->text), PromptIcon::Warning));
      return false;
    }
  }
  // Settings must be loaded before ApplyCommandLine, which reads connectStartup, loadLastSession
  // and lastSession from them.
  folders = ResolveProgramFolders(GetSetting(profile_, s::Path), WarnOnStandardError);
  settings = LoadSettings(profile_, commandLine.maker, connection, prompt_);
  ApplyCommandLine();
  return true;
}

void CLintrovaApp::CreateDiscoveryControl() {
  std::string reason;
  discoveryControl_ = CreateComponent(profile_, "OVALISMANAGER.OvalisManagerCtrl.1", "libOvalisManager.so", &reason);
  // A failed creation replaces the default unavailability text with the reason the loader gave.
  if (!discoveryControl_) discoveryUnavailable_ = reason;
}

std::optional<std::string> CLintrovaApp::SelectSeveralOvalisInterfaces(std::string* reason) {
  if (!discoveryControl_) {
    if (reason) *reason = discoveryUnavailable_;
    return std::nullopt;
  }
  // DetectOvalisInterfaces (dispatch id 18), then SelectOvalisInterfaces (19).
  auto call = [this](int id) {
    auto result = discoveryControl_->Invoke(id);
    // A failed call and a call with no value both become the empty string, which the caller treats
    // as a cancel.
    return result.Ok() ? result.value.value_or("") : std::string();
  };
  // Returns an empty string, not nullopt, when detection yields nothing; in that case the
  // selection call is never made.
  return call(18).empty() ? std::string() : call(19);
}

ConnectionSetupContext CLintrovaApp::SetupContext() {
  ConnectionSetupContext context{profile_, prompt_, connection, folders.help};
  context.deviceManagerUnavailable = discoveryUnavailable_;
  // Without the control, chooseOvalisDevice stays unset and only deviceManagerUnavailable tells
  // the page why.
  if (discoveryControl_) {
    // DetectOvalisInterfaces (dispatch id 18), then SelectOvalisInterface
    // (20); an empty answer, or a failed call, is a cancel.
    context.chooseOvalisDevice = [this] {
      auto call = [this](int id) {
        auto result = discoveryControl_->Invoke(id);
        return result.Ok() ? result.value.value_or("") : std::string();
      };
      return call(18).empty() ? std::string() : call(20);
    };
  }
  return context;
}

// Only the settings and the connection type are handed over for storing; the rest of the
// connection parameters are not passed.
void CLintrovaApp::ExitInstance() { WriteExitSettings(profile_, settings, connection.type); }

void CLintrovaApp::ApplyCommandLine() {
  // The first matching source wins. For example, with both a TCP/IP switch and a session path,
  // only the TCP/IP parameters are applied.
  if (commandLine.tcpip) {
    ApplyTcpIpCommandLine();
    startupDialogSuppressed = true;
  } else if (commandLine.rs232) {
    startupDialogSuppressed = ApplyRs232CommandLine();
  } else if (!devicePath.empty()) {
    // A bare device path is turned into an RS-232 switch and reuses the line settings already held
    // in connection.
    commandLine.rs232 = true;
    commandLine.comPort = devicePath;
    commandLine.line = connection.line;  // the stored line settings
    startupDialogSuppressed = ApplyRs232CommandLine();
  } else if (!sessionPath.empty()) {
    LoadStartupSession(sessionPath);
  } else {
    LoadLastSession();
  }
  // ConnectStartup suppresses the dialog even when the chosen source failed or there was none.
  if (settings.connectStartup) startupDialogSuppressed = true;
}

void CLintrovaApp::ApplyTcpIpCommandLine() {
  connection.type = commandLine.raruraTcpip ? CommType::RaruraTcpIp : CommType::TcpIp;
  if (commandLine.raruraTcpip) connection.raruraTelnetPort = commandLine.raruraTelnetPort;
  // Without a password switch, any stored password is cleared rather than kept.
  connection.password = commandLine.passwordGiven ? commandLine.password : std::string();
  // A password typed on the command line is the user's own choice, like one
  // the set-up page accepted: the first prompt is answered with it.
  connection.passwordConfirmed = commandLine.passwordGiven;
  connection.address = commandLine.address;
  connection.telnetPort = commandLine.telnetPort;
  MoveAddressToFront(commandLine.address);
  // The port is stored only when the command line gave a positive value.
  if (commandLine.telnetPort > 0) PutSetting(profile_, s::IPportnum1, commandLine.telnetPort);
}

bool CLintrovaApp::ApplyRs232CommandLine() {
  // A port that another program holds drops the command-line connection.
  if (portChecker_(commandLine.comPort) == 2) {
    commandLine.rs232 = commandLine.raruraRs232 = false;
    return false;
  }
  // The second port is checked only for the two-port variant.
  if (commandLine.raruraRs232 && portChecker_(commandLine.comPort2) == 2) {
    commandLine.rs232 = commandLine.raruraRs232 = false;
    return false;
  }
  connection.type = commandLine.raruraRs232 ? CommType::RaruraRs232 : CommType::Rs232;
  connection.comPort = commandLine.comPort;
  if (commandLine.raruraRs232) connection.comPort2 = commandLine.comPort2;
  connection.line = commandLine.line;
  return true;
}

void CLintrovaApp::LoadLastSession() {
  if (!settings.loadLastSession) return;
  // An empty stored path turns the load-last-session setting off in settings, so it is not tried
  // again this run.
  if (settings.lastSession.empty()) {
    settings.loadLastSession = false;
    return;
  }
  LoadStartupSession(settings.lastSession);
}

void CLintrovaApp::LoadStartupSession(const std::string& path) {
  bool loaded = true;
  // An injected loader replaces LoadSessionIntoApp completely, including its error prompt.
  if (sessionLoader_) {
    loaded = sessionLoader_(path);
  } else if (const auto error = LoadSessionIntoApp(*this, path, {}, sessionTimeStamp)) {
    prompt_.Show(ToPrompt(*error));
    loaded = false;
  }
  // On failure, startupDialogSuppressed is left as it was, so the set-up dialog can still appear.
  if (!loaded) {
    sessionFailed = true;
    return;
  }
  connection.label = SessionNameFromPath(path);
  // A session handed to the program is opened as Open Session opens one: it
  // joins the recent list and becomes the last session.
  if (path == sessionPath) {
    AddRecentSession(profile_, path);
    settings.lastSession = path;
  }
  // The terminal view opens the session's connection as it would a
  // command-line one.
  commandLine.tcpip = true;
  startupDialogSuppressed = true;
}

void CLintrovaApp::MoveAddressToFront(const std::string& address) {
  // Only the addresses actually stored are kept; the default address never
  // enters the list.
  RecentList recent = LoadRecentList(profile_, AddressHistoryPlace());
  // The list is loaded, the address added, and the whole list saved back to the same place.
  recent.AddToList(address);
  SaveRecentList(profile_, AddressHistoryPlace(), recent);
}

void CLintrovaApp::StartNewInstance() {
  std::vector<std::string> arguments;
  if (commandLine.noPopup) arguments.push_back("/nopopup");
  if (commandLine.maker) arguments.push_back("/quoril");
  const std::string program = (ExecutableFolder() / "lintrova").string();
  // The failure text goes both to standard error and, as a fixed message, to the user.
  if (const std::string error = StartDetachedProcess(program, arguments); !error.empty()) {
    WarnOnStandardError("cannot start " + error);
    prompt_.Show(
        MakePrompt(messages::kNewInstanceFailed, std::string(messages::kNewInstanceFailed.text), PromptIcon::Warning));
  }
}

std::string CLintrovaApp::AboutVersionText() const {
  const Version v = ProgramVersion();
  char text[96];
  if (commandLine.maker)
    std::snprintf(text, sizeof text, "Lintrova Version %d.%d.%d.%d", v.major, v.minor, v.patch, v.build);
  else std::snprintf(text, sizeof text, "Lintrova Version %d.%d.%d", v.major, v.minor, v.patch);
  return text;
}

std::string CLintrovaApp::AboutControlText(const Version& v) {
  char text[96];
  std::snprintf(text, sizeof text, "Ovalis Device Manager Control Version %d.%d.%d.%d", v.major, v.minor, v.patch,
                v.build);
  return text;
}

// These four methods forward to the profile store unchanged.
int CLintrovaApp::GetProfileInt(const std::string& section, const std::string& key, int defaultValue) const {
  return profile_.GetProfileInt(section, key, defaultValue);
}
std::string CLintrovaApp::GetProfileString(const std::string& section, const std::string& key,
                                           const std::string& defaultValue) const {
  return profile_.GetProfileString(section, key, defaultValue);
}
bool CLintrovaApp::WriteProfileInt(const std::string& section, const std::string& key, int value) {
  return profile_.WriteProfileInt(section, key, value);
}
bool CLintrovaApp::WriteProfileString(const std::string& section, const std::string& key, const std::string& value) {
  return profile_.WriteProfileString(section, key, value);
}

}  // namespace lintrova
