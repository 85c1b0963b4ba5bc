// The application object: process start-up, the command line, the program
// folders and the program-wide state that every other part reads (flags,
// connection parameters, settings).
//
// It knows neither Qt nor the console: it reaches the user through the
// user-prompt interface and the terminal view through the request queue,
// both handed in by the front end. Everything here runs on the window thread.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "settings/command_line.h"
#include "settings/settings.h"
#include "settings/connection_parameters.h"
#include "connections/connection_setup.h"
#include "platform/component_host.h"
#include "platform/profile_store.h"
#include "platform/program_folders.h"
#include "platform/request_queue.h"
#include "platform/user_prompt.h"
#include "platform/version.h"

namespace lintrova {

// What a serial port check answers: 0 usable, 1 no such port, 2 in use.
using PortChecker = std::function<int(const std::string& portName)>;
// Loads a session file; true when it was loaded and defines the connection.
using SessionLoader = std::function<bool(const std::string& path)>;

class CLintrovaApp {
 public:
  CLintrovaApp(ProfileStore& profile, UserPrompt& prompt, RequestQueue& requests);

  // Parses the command line, shows the help box or a command-line error and
  // returns false (the process ends), or resolves the folders, loads the
  // settings, applies the command line and returns true.
  bool InitInstance(const std::string& commandLine);
  // Stores the settings kept for the next run.
  void ExitInstance();

  // Starts another copy of the program, passing on the no-popup and maker
  // flags; shows a warning when it cannot.
  void StartNewInstance();

  // "Lintrova Version 1.0.0" (four parts with the maker flag).
  std::string AboutVersionText() const;
  // "Ovalis Device Manager Control Version a.b.c.d" for the control found.
  static std::string AboutControlText(const Version& controlVersion);

  // The profile access of the application object.
  int GetProfileInt(const std::string& section, const std::string& key, int defaultValue) const;
  std::string GetProfileString(const std::string& section, const std::string& key,
                               const std::string& defaultValue) const;
  bool WriteProfileInt(const std::string& section, const std::string& key, int value);
  bool WriteProfileString(const std::string& section, const std::string& key, const std::string& value);

  // Replaceable collaborators: the serial port check of the command-line
  // connection and the session loader of the last-session start.
  void SetPortChecker(PortChecker checker) { portChecker_ = std::move(checker); }
  void SetSessionLoader(SessionLoader loader) { sessionLoader_ = std::move(loader); }

  // Flags and values from the command line.
  CommandLineOptions commandLine;
  // A session file handed to the program (set before InitInstance); it is
  // opened at start-up in place of the last session.
  std::string sessionPath;
  // A serial device named by its path alone (lintrova-cli /dev/ttyUSB0; set
  // before InitInstance): opened with the stored line settings, like an
  // RS-232 switch.
  std::string devicePath;
  // Text of the command line that no switch took ("foo", "/CMO5,..."); the
  // window names it in its status bar.
  std::vector<std::string> ignoredCommandLine;
  // The start-up session's time-stamp toggle, for the document once it
  // exists; and whether a session named at start-up could not be read.
  std::optional<bool> sessionTimeStamp;
  bool sessionFailed = false;
  // True when the command line, a session or "ConnectStartup" decided the
  // start-up connection, so the set-up dialog is not shown first.
  bool startupDialogSuppressed = false;
  bool alwaysOnTop = false;

  ProgramFolders folders;
  Settings settings;
  ConnectionParameters connection;

  ProfileStore& profile() { return profile_; }
  UserPrompt& prompt() { return prompt_; }
  RequestQueue& requests() { return requests_; }
  // What the connection set-up dialog works on.
  ConnectionSetupContext SetupContext();
  // The window program creates the discovery control once at start-up; the
  // TCP/IP page's "Launch Ovalis Device Manager..." uses it.
  void CreateDiscoveryControl();
  // Detect, then the control's Select several dialog: the chosen devices'
  // XML text (empty when the user cancelled), or nullopt with `reason`
  // when the control is not there.
  std::optional<std::string> SelectSeveralOvalisInterfaces(std::string* reason);

 private:
  void ApplyCommandLine();
  void ApplyTcpIpCommandLine();
  bool ApplyRs232CommandLine();
  void LoadLastSession();
  void LoadStartupSession(const std::string& path);
  void MoveAddressToFront(const std::string& address);

  std::unique_ptr<ComponentObject> discoveryControl_;
  std::string discoveryUnavailable_ = "The Ovalis Device Manager has not been loaded";
  ProfileStore& profile_;
  UserPrompt& prompt_;
  RequestQueue& requests_;
  PortChecker portChecker_;
  SessionLoader sessionLoader_;
};

}  // namespace lintrova
