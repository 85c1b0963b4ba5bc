// The console front end's traffic output. The console has no panes: it
// prints the traffic as the log lines of the single form would read (both
// sides, on standard output) and, with --log FILE, writes the same lines to a
// log file through the program's log file object.
//
// Its options: --log FILE, --timestamps, --hex (all classes shown as
// hexadecimal groups), --data-only (no "CMD >> "/"RES >> " decorations), and
// --save FILE / --save-html FILE, which save the record as text or as the
// HTML page of the current layout when the session ends.
#pragma once

#include <memory>
#include <ostream>
#include <string>

#include "settings/settings.h"
#include "capture/log_file.h"
#include "capture/session_journal.h"
#include "platform/user_prompt.h"
#include "traffic/lintrova_doc.h"

namespace lintrova {

struct ConsoleTrafficOptions {
  std::string logFile;  // empty: no log file
  bool timestamps = false;
  bool hex = false;
  bool dataOnly = false;
  bool timing = false;      // --timing: time between chunks and response latency
  int silenceBreakMs = -1;  // --silence-break MS; -1: as the profile says
};

// What the session leaves behind in files besides the log.
struct ConsoleSaveOptions {
  std::string text;  // --save: empty for none
  std::string html;  // --save-html: empty for none
};

// The traffic options' lines of the usage text.
extern const char* const kTrafficUsage;

// Panes that show nothing: the console prints log lines instead.
class ConsolePanes final : public PaneOutput {
 public:
  void InsertText(int, std::string_view, int) override {}
  void ClearPane(int) override {}
  void MoveCaretToEnd(int) override {}
  void SetCaption(int, std::string_view) override {}
};

// Prints each log line at once and hands it on to the log file, which
// keeps it while it is open. Called with the document's lock held, from any traffic thread.
class ConsoleLogLines final : public LogWriter {
 public:
  ConsoleLogLines(std::ostream& out, LogWriter* file) : out_(out), file_(file) {}
  void LogWrite(std::string_view text) override;

 private:
  std::ostream& out_;
  LogWriter* file_;
};

class ConsoleTraffic {
 public:
  ConsoleTraffic(const Settings& settings, DocumentFlags flags, UserPrompt& prompt,
                 const ConsoleTrafficOptions& options, std::ostream& out);
  ~ConsoleTraffic();
  // Opens the log file when one was asked for; false (after the message)
  // when it cannot be opened.
  bool Start();
  CLintrovaDoc& doc() { return *doc_; }
  // The log file object: --log FILE, or a script's LOGFILE.
  CFileUtil& logFile() { return logFile_; }
  // The log's roll-over size (the "LfRollOverMB" setting); before Start.
  void SetLogRollOverSize(std::uintmax_t bytes) { logFile_.SetRollOverSize(bytes); }
  // Saves the record into the files --save and --save-html named; false
  // (after the message, the old files kept) when one could not be written.
  bool SaveAtEnd(const ConsoleSaveOptions& files, UserPrompt& prompt);
  // Starts the session journal in `folder` that the saves read, so that they
  // hold the whole session; without it (a message says why) they hold the
  // record lists. Before traffic flows.
  void StartJournal(const std::string& folder, std::uint64_t limitBytes, UserPrompt& prompt);
  // Waits until the log holds every line (saying so on standard error when
  // that takes a while); false when logging stopped on an error.
  bool FinishLog(std::ostream& err);

 private:
  ConsoleTrafficOptions options_;
  Settings settings_;   // a copy: --hex must not reach the stored settings
  UserPrompt& prompt_;  // prints what the log file returns
  ConsolePanes panes_;
  CFileUtil logFile_;
  ConsoleLogLines lines_;
  std::unique_ptr<SessionJournal> journal_;  // destroyed after the document (declared before it)
  std::unique_ptr<CLintrovaDoc> doc_;
};

// Saves the session journal `folder` (left by a run that ended abruptly)
// into the files named; removes it when every save succeeded. The exit code.
int RecoverJournal(const std::string& folder, const ConsoleSaveOptions& files, const Settings& settings,
                   UserPrompt& prompt);
// Tells on `err` about session journals that earlier runs left in `folder`
// and how to save them.
void TellLeftoverJournals(const std::string& folder, std::ostream& err);

}  // namespace lintrova
