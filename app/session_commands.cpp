/*
 * Open and LoadSessionIntoApp both read the whole file before touching anything, then apply it
 * through the settings hook or straight to the app's settings, while Save writes first and records
 * only on success. Remember, shared by Save and Open, hands the path to AddRecentSession, the
 * in-memory last session and the connection label; AddRecentSession rewrites every numbered key
 * inside one profile update.
 */
#include "app/session_commands.h"

#include <algorithm>
#include <filesystem>
#include <thread>

#include "persistence/persistence_messages.h"
#include "persistence/session_file.h"
#include "platform/request_queue.h"
#include "platform/text_compare.h"
#include "settings/settings_table.h"

namespace lintrova {

namespace s = settings;

namespace {

// A session that cannot be read: the read's error with the message that
// names the file and says why.
SystemError Unreadable(const std::string& path, SystemError error) {
  // Two passes: the path goes into the unreadable-file text first, then the read's reason into the
  // result; the error's other fields, such as its number, stay as the read set them.
  error.text = FormatMessage(FormatMessage(messages::kSessionUnreadable.text, path), error.Reason());
  error.textId = messages::kSessionUnreadable.id;
  error.severity = ErrorSeverity::Error;
  return error;
}

}  // namespace

std::vector<std::string> LoadRecentSessions(const ProfileStore& profile) {
  std::vector<std::string> recent;
  // Empty numbered keys are skipped, including the blanks AddRecentSession writes for unused
  // slots, so no empty path reaches the list.
  for (int n = 1; n <= kRecentSessionCount; ++n)
    if (std::string path = GetSetting(profile, s::RecentSession, n); !path.empty()) recent.push_back(std::move(path));
  return recent;
}

void AddRecentSession(ProfileStore& profile, const std::string& path) {
  // One step on the file as it is now: the list another copy of the program
  // stored a moment ago is the one the path joins, and the last session is
  // written with it, so the two never disagree.
  const std::string listSection(s::RecentSession.section);
  profile.Update([&](ProfileStore::Edit& edit) {
    std::vector<std::string> recent;
    for (int n = 1; n <= kRecentSessionCount; ++n)
      if (auto stored = edit.Read(listSection, KeyName(s::RecentSession.key, n)); stored && !stored->empty())
        recent.push_back(std::move(*stored));
    // Removing an exact match first moves a repeated path to the front instead of listing it
    // twice: with [a, b, c, d], adding c gives [c, a, b, d], while adding e gives [e, a, b, c, d],
    // cut to [e, a, b, c].
    std::erase(recent, path);
    recent.insert(recent.begin(), path);
    recent.resize(std::min<std::size_t>(recent.size(), kRecentSessionCount));
    // Every slot is written, unused ones as empty strings, so entries from a longer stored list
    // cannot survive.
    for (int n = 1; n <= kRecentSessionCount; ++n)
      edit.Write(listSection, KeyName(s::RecentSession.key, n),
                 n <= static_cast<int>(recent.size()) ? recent[n - 1] : std::string());
    edit.Write(std::string(s::LastSession.section), std::string(s::LastSession.key), path);
  });
}

std::optional<SystemError> LoadSessionIntoApp(
    CLintrovaApp& app, const std::string& path,
    const std::function<void(const std::function<void(Settings&)>&)>& changeSettings, std::optional<bool>& timeStamp) {
  const auto root = ReadSessionFile(path);
  // Returns before the settings hook runs, so an unreadable file leaves everything as it was.
  if (!root) return Unreadable(path, root.error());
  SessionApplied applied;
  const auto apply = [&](Settings& settings) {
    SessionTargets targets{settings, app.connection, app.profile(), app.commandLine.maker};
    applied = ApplySession(**root, targets, SessionScope::Whole);
  };
  // applied is read right after this call, so a changeSettings hook must run apply before it
  // returns; otherwise timeStamp gets a default-constructed SessionApplied's value.
  if (changeSettings) changeSettings(apply);
  else apply(app.settings);
  timeStamp = applied.timeStamp;
  app.connection.label = SessionNameFromPath(path);
  return std::nullopt;
}

SessionCommands::SessionCommands(CLintrovaApp& app, SessionHooks hooks) : app_(app), hooks_(std::move(hooks)) {}

std::optional<SystemError> SessionCommands::Save(const std::string& chosenPath) {
  const std::string path = WithSessionExtension(chosenPath);
  const SessionSources sources{app_.settings, app_.connection, app_.profile(),
                               hooks_.timeStamp ? hooks_.timeStamp() : false};
  // The save's own message is wrapped in the not-saved text; returning here skips Remember,
  // LastSession and the opened hook.
  if (auto error = SaveSessionFile(path, sources, SessionScope::Whole)) {
    error->text = FormatMessage(messages::kSessionNotSaved.text, error->Message());
    error->textId = messages::kSessionNotSaved.id;
    return error;
  }
  Remember(path);
  PutSetting(app_.profile(), s::LastSession, path);
  if (hooks_.opened) hooks_.opened();
  return std::nullopt;
}

std::optional<SystemError> SessionCommands::Open(const std::string& path, bool checkExtension) {
  // A plain substring test: ".qts" anywhere in the path passes, as in "a.qts.bak", and the case
  // must match, unlike the suffix test in SplitProgramArguments.
  if (checkExtension && path.find(".qts") == std::string::npos)
    return StoredMessage(messages::kNotASessionFile.id, FormatMessage(messages::kNotASessionFile.text, path),
                         ErrorSeverity::Warning, path);
  // Read before closing anything: a file that cannot be read changes nothing.
  const auto root = ReadSessionFile(path);
  if (!root) return Unreadable(path, root.error());
  // The old connection is closed only now that the new file was read; the short pause follows
  // before the new settings go in.
  if (hooks_.disconnect) hooks_.disconnect();
  std::this_thread::sleep_for(std::chrono::milliseconds(10));
  SessionApplied applied;
  const auto apply = [&](Settings& settings) {
    SessionTargets targets{settings, app_.connection, app_.profile(), app_.commandLine.maker};
    applied = ApplySession(**root, targets, SessionScope::Whole);
  };
  if (hooks_.changeSettings) hooks_.changeSettings(apply);
  else apply(app_.settings);
  if (applied.timeStamp && hooks_.setTimeStamp) hooks_.setTimeStamp(*applied.timeStamp);
  Remember(path);
  if (hooks_.opened) hooks_.opened();
  // The connection is requested through the queue, not opened here, with the type the session just
  // applied.
  app_.requests().Post(UM_CONNECT, static_cast<int>(app_.connection.type));
  return std::nullopt;
}

void SessionCommands::Remember(const std::string& path) {
  AddRecentSession(app_.profile(), path);
  app_.settings.lastSession = path;
  app_.connection.label = SessionNameFromPath(path);
}

std::vector<std::string> SessionCommands::RecentSessions() const { return LoadRecentSessions(app_.profile()); }

ProgramArguments SplitProgramArguments(const std::vector<std::string>& arguments) {
  ProgramArguments result;
  for (const std::string& argument : arguments) {
    // A size above 4 rules out a bare ".qts"; the suffix comparison ignores case, so "SITE.QTS"
    // counts as named.
    const bool named = argument.size() > 4 && EqualsIgnoringCase(argument.substr(argument.size() - 4), ".qts");
    std::error_code ec;
    const bool existingFile = !argument.empty() && std::filesystem::is_regular_file(argument, ec);
    // Only the first match becomes the session; later ones join the switches. For example
    // {"/COM1", "a.qts", "/NOPOPUP"} gives sessionPath "a.qts" and switches "/COM1 /NOPOPUP", when
    // neither switch names an existing file.
    if (result.sessionPath.empty() && (named || existingFile)) {
      result.sessionPath = argument;
      continue;
    }
    result.switches += (result.switches.empty() ? "" : " ") + argument;
  }
  return result;
}

}  // namespace lintrova
