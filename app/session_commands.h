// Save Session, Open Session, the "Recent Session" list and the session a
// program is started with. The front ends only choose paths and say how the
// document and the window take part (the hooks); everything else — the
// extension rules, the order of the steps, the messages, the recent list and
// "LastSession" — is here, so that the window and the console behave alike.
//
// A session that cannot be read changes nothing and returns why; the
// connection is closed and reopened only for one that was read. A save that
// fails returns why and becomes neither the last session nor a recent entry.
// The errors carry the path, the system's error number and what was being
// done, with the message the front end shows (error_prompt.h). Everything
// runs on the window thread.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/lintrova_app.h"
#include "platform/system_error.h"

namespace lintrova {

inline constexpr int kRecentSessionCount = 4;

struct SessionHooks {
  // Runs a change of the in-memory settings where the document allows it
  // (its settings lock); by default the change is made directly.
  std::function<void(const std::function<void(Settings&)>&)> changeSettings;
  std::function<bool()> timeStamp;  // the document's time-stamp toggle
  std::function<void(bool)> setTimeStamp;
  std::function<void()> disconnect;  // close the current connection
  std::function<void()> opened;      // refresh the panes, name and title
};

class SessionCommands {
 public:
  SessionCommands(CLintrovaApp& app, SessionHooks hooks);

  // Save Session after its dialog: ".qts" is added when the path holds it
  // nowhere. Nullopt when the file was written, else why not.
  std::optional<SystemError> Save(const std::string& chosenPath);
  // Open Session after its dialog (with the ".qts" check), or a recent entry
  // or a path handed to the program (without it). Nullopt when it was read,
  // else why not.
  std::optional<SystemError> Open(const std::string& path, bool checkExtension);

  std::vector<std::string> RecentSessions() const;

 private:
  void Remember(const std::string& path);

  CLintrovaApp& app_;
  SessionHooks hooks_;
};

// Reads a session into the application's settings, connection and profile
// and takes its file name as the session name; returns why when it cannot be
// read. `timeStamp` receives the file's time-stamp toggle for the document.
// Used at start-up, before there is a document.
std::optional<SystemError> LoadSessionIntoApp(
    CLintrovaApp& app, const std::string& path,
    const std::function<void(const std::function<void(Settings&)>&)>& changeSettings, std::optional<bool>& timeStamp);

// The recent list, newest first, and putting a path at its front; the path
// becomes the stored last session ("LastSession") in the same write.
std::vector<std::string> LoadRecentSessions(const ProfileStore& profile);
void AddRecentSession(ProfileStore& profile, const std::string& path);

// Splits the program's arguments into the switch line and a session file
// named among them (an argument ending in ".qts", or naming an existing file
// that is not a switch). Paths are taken out before the switches are
// searched, so that "/home/u/composer/site.qts" is not read as "/COM".
struct ProgramArguments {
  std::string switches;
  std::string sessionPath;
};
ProgramArguments SplitProgramArguments(const std::vector<std::string>& arguments);

}  // namespace lintrova
