// The logic of the "Log to File" and "Save To File" dialogs, without
// widgets: what the dialog shows when it opens (stored boxes and options,
// the path history, the day's default name), which controls are enabled,
// the extension rules, and what OK does with the path (bare names go to the
// program data folder, missing folders are offered to be created, an
// existing file is replaced only when the user says so) before it hands the
// choice back. The dialogs bind their controls to it; the tests drive it.
//
// The two dialogs differ only in their keys, their default name and their
// extension: a log ends in ".log"; a save in ".html" or ".txt", as "Save as
// HTML" says.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "platform/profile_store.h"
#include "platform/error_sink.h"
#include "platform/user_prompt.h"
#include "ui/recent_list.h"

namespace lintrova {

enum class CaptureKind { Log, Save };

// The dialog's controls.
struct CaptureControls {
  bool commands = false;   // "Log/Save the command data"
  bool responses = false;  // "Log/Save the response data"
  bool append = false;     // "Append to existing file"
  bool dataOnly = false;   // "Show data only" (log, standard mode)
  bool bothForms = false;  // "Log both data formats" (log, maker mode)
  bool html = false;       // "Save as HTML" (save)
  std::string path;
};

// What OK hands back: the file and what goes into it.
struct CaptureChoice {
  std::string path;
  int content = 2;  // 0 commands, 1 responses, 2 both
  bool append = false;
  bool dataOnly = false;
  bool bothForms = false;
  bool html = false;
};

// Asks for another file name (the save-file dialog); nullopt when the user
// cancelled it.
using AskFileName = std::function<std::optional<std::string>()>;

class CaptureDialogModel {
 public:
  // `today`: the date as "mm-dd-yyyy". What the user is to be told goes to
  // `errors` (the path, the system's error number, what was being done and
  // the text); the questions (create the folder? replace the file?) go to
  // `ask`, which the dialog's front end answers (none: each question's
  // default).
  CaptureDialogModel(CaptureKind kind, ProfileStore& profile, ErrorSink& errors, AskUser ask,
                     std::filesystem::path dataFolder, bool maker, std::string today);

  CaptureKind Kind() const { return kind_; }
  bool Maker() const { return maker_; }
  // The controls as the dialog opens, from the stored keys and the history.
  CaptureControls Load() const;
  const RecentList& History() const { return history_; }
  // Data folder, "log", the date, ".log"; or data folder, the date, ".txt".
  std::string DefaultPath() const;

  // The options, the path, "Browse..." and OK are enabled while at least one
  // data box is checked.
  static bool OptionsEnabled(const CaptureControls& controls) { return controls.commands || controls.responses; }
  // "Save as HTML" checked: the extension (after the last point of the
  // name) becomes ".html", or ".html" is added; cleared: ".html" becomes
  // ".txt", any other extension stays.
  static std::string HtmlExtensionRule(const std::string& path, bool html);

  // A name chosen with "Browse...": a log gets ".log" when it has none; its
  // folder is stored as "SaveFilePath". nullopt (after the message) for a
  // name without a folder.
  std::optional<std::string> TakeBrowsedName(const std::string& chosen, bool html);
  // The folder "Browse..." starts in.
  std::string BrowseFolder() const;
  ProfileStore& Profile() const { return profile_; }

  // OK. Returns the choice, after storing the keys and the history; nullopt
  // when the dialog stays open (a message has told the user why).
  std::optional<CaptureChoice> Ok(const CaptureControls& controls, const AskFileName& askOtherName);
  // After a log could not be opened: the data boxes are stored as off.
  void LogOpenFailed();

 private:
  std::optional<std::string> ResolvePath(std::string path, bool html);
  bool CheckFolder(const std::filesystem::path& folder);
  bool ConfirmReplace(std::string& path, bool html, const AskFileName& askOtherName);
  bool MakeRoom(const std::string& path);
  void StoreControls(const CaptureControls& controls);
  void Tell(SystemError error, std::string text, ErrorSeverity severity);
  bool Ask(std::string text);

  CaptureKind kind_;
  ProfileStore& profile_;
  ErrorSink& errors_;
  AskUser ask_;
  std::filesystem::path dataFolder_;
  bool maker_;
  std::string today_;
  RecentList history_;
};

// The day's date as "mm-dd-yyyy" in local time.
std::string TodayForFileName();

}  // namespace lintrova
