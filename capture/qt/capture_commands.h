// The window's commands of logging and saving: "&Log to File...", the "Log"
// tool-bar toggle, "Open last logged file", "&Save", "Open last saved HTML
// file" and "Open last saved text file". It owns the program's log file
// object, hands it to the document, keeps the status text "Logging ... to
// ..." while a log is active, and runs saves off the window thread with a
// progress dialog and Cancel when they take longer than half a second.
//
// What it needs from the program comes in through CaptureContext, so that
// it depends on no part above it. Everything here runs on the window thread;
// the log file's failure reports, which come from traffic threads, are
// queued to it.
#pragma once

#include <QObject>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "settings/settings.h"
#include "capture/session_journal.h"
#include "capture/log_file.h"
#include "capture/save_job.h"
#include "platform/error_sink.h"
#include "platform/profile_store.h"
#include "platform/user_prompt.h"
#include "traffic/lintrova_doc.h"
#include "traffic/pane_output.h"

class QDialog;
class QWidget;

namespace lintrova {

struct CaptureContext {
  ProfileStore& profile;
  UserPrompt& prompt;
  CLintrovaDoc& doc;
  WindowStatus& status;
  const Settings& settings;  // the display settings a save lays out with
  std::filesystem::path dataFolder;
  bool maker = false;
  QWidget* window = nullptr;      // parent of the dialogs
  std::function<void()> changed;  // the menus should be updated
  // The session journal that saves read (the whole session); without one a
  // save holds the document's record lists.
  SessionJournal* journal = nullptr;
  std::function<void()> saved = {};  // a save of the panes succeeded
};

class CaptureCommands : public QObject {
  Q_OBJECT

 public:
  explicit CaptureCommands(CaptureContext context);
  ~CaptureCommands() override;

  // The commands. `modal` false leaves the dialog open and returns it (tests).
  QDialog* LogToFile(bool modal = true);
  void ToggleLog();
  void OpenLastLog();
  QDialog* Save(bool modal = true);
  // Save To File for a journal that an earlier run left (its folder): the
  // same dialog and save; the journal is removed once it was saved.
  QDialog* SaveLeftover(const std::string& sessionFolder, bool modal = true);
  void OpenLastHtml();
  void OpenLastText();

  // The state the menus show.
  bool Logging() const;
  bool HasLastLog() const { return !log_.Path(0).empty(); }
  bool HasLastHtml() const { return !log_.Path(1).empty(); }
  bool HasLastText() const { return !log_.Path(2).empty(); }

  CFileUtil& logFile() { return log_; }
  // Starts and stops a log as the dialog's OK does (scripts, tests).
  bool StartLog(const std::string& path, int content, bool append, bool dataOnly, bool bothForms);
  void StopLog();
  // Runs a save now and reports its outcome (the dialog's OK; tests).
  // Returns true when the file was written.
  bool RunSave(const SaveRequest& request, const std::string& path, bool append);
  // The running save's wait in tests: true once no save is running.
  bool SaveRunning() const { return saveRunning_; }

 signals:
  void LogStateChanged();

 private:
  // `done` follows a save's outcome; none for a save of the panes.
  QDialog* SaveDialog(std::shared_ptr<SaveRecord> record, std::function<void(bool)> done, bool modal);
  bool RunSaveOf(const SaveRequest& request, const SaveRecord& record, const std::string& path, bool append,
                 bool panes = true);
  void OnLogStopped(const SystemError& error);
  void OnLogWarning(const SystemError& warning);
  void ShowLoggingStatus();
  void OpenFile(const std::string& path, bool textEditor);
  void OpenWithoutDesktop(const std::string& path, bool textEditor);
  void Tell(const std::string& text, PromptIcon icon);
  SaveRecord CurrentRecord() const;

  CaptureContext context_;
  PromptErrorSink promptErrors_{context_.prompt};  // the Log and Save dialogs' messages
  CFileUtil log_;
  LogOptions logging_;
  std::string shownLogPath_;
  QTimer statusTimer_;  // the log path moves on to continuation files
  bool saveRunning_ = false;
};

}  // namespace lintrova
