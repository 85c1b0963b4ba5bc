/*
 * Builds the console's document from the settings as adjusted by the traffic options, prints the
 * traffic to the stream and copies it to an optional log file, and at the end saves the record as
 * text or HTML. When a session journal could be started, a save reads the whole session from it;
 * otherwise the save uses the document's bounded record lists. RecoverJournal saves a journal left
 * behind by a crashed run and removes it only after every save worked.
 */
#include "cli/console_traffic.h"

#include <chrono>
#include <thread>

#include "capture/save_job.h"
#include "platform/error_prompt.h"

namespace lintrova {

const char* const kTrafficUsage =
    "  --log FILE   also write the traffic (both sides) to the log file FILE\n"
    "  --timestamps put a time stamp before each command and response\n"
    "  --hex        show every byte as a hexadecimal group, e.g. [0D]\n"
    "  --data-only  print the data without the CMD >> and RES >> marks\n"
    "  --timing     put the time since the previous chunk before each chunk (+0.012 s)\n"
    "               and the device's response latency before each answer\n"
    "  --silence-break MS\n"
    "               start a new response line after MS ms of silence (0: never)\n"
    "  --save FILE  when the session ends (also after SIGTERM), save the record as text into FILE\n"
    "  --save-html FILE\n"
    "               the same as the HTML page of the current layout (the \"SplitType\" setting)\n";

void ConsoleLogLines::LogWrite(std::string_view text) {
  out_ << text << std::flush;
  if (file_ != nullptr) file_->LogWrite(text);
}

ConsoleTraffic::ConsoleTraffic(const Settings& settings, DocumentFlags flags, UserPrompt& prompt,
                               const ConsoleTrafficOptions& options, std::ostream& out)
    : options_(options), settings_(settings), prompt_(prompt), logFile_(), lines_(out, &logFile_) {
  // ToggleViewType switches the view, so it is called only when the settings are not already in
  // hex view; calling it then would turn hex off.
  if (options_.hex && !CLintrovaUtil::IsHexView(settings_)) CLintrovaUtil::ToggleViewType(settings_);
  if (options_.timing) settings_.chunkTiming = true;
  if (options_.silenceBreakMs >= 0) settings_.silenceBreakMs = options_.silenceBreakMs;
  // The document is made only after settings_ carries the options, so it starts with them.
  doc_ = std::make_unique<CLintrovaDoc>(settings_, flags, panes_);
  if (options_.timestamps) doc_->ToggleTimeStamp();
  doc_->SetLogWriter(&lines_);
  doc_->SetLogging({true, 2, false, options_.dataOnly});
}

ConsoleTraffic::~ConsoleTraffic() {
  // The document writes through lines_ into logFile_, so it is destroyed first and the log is
  // closed only when nothing can write to it any more.
  doc_.reset();
  logFile_.LogClose();
}

bool ConsoleTraffic::Start() {
  if (options_.logFile.empty()) return true;
  const auto error = logFile_.LogOpen(options_.logFile);
  if (error) prompt_.Show(ToPrompt(*error));
  return !error;
}

void ConsoleTraffic::StartJournal(const std::string& folder, std::uint64_t limitBytes, UserPrompt& prompt) {
  std::string error;
  journal_ = SessionJournal::Create(folder, limitBytes, &error);
  // Without a journal the session still runs; saves then fall back to the document's bounded
  // record lists (see SaveAtEnd).
  if (!journal_) {
    PromptMessage message;
    message.text = error + "; a save holds only the last records";
    message.icon = PromptIcon::Warning;
    prompt.Show(message);
    return;
  }
  doc_->SetRecordJournal(journal_.get());
}

bool ConsoleTraffic::FinishLog(std::ostream& err) {
  using namespace std::chrono_literals;
  const auto start = std::chrono::steady_clock::now();
  bool told = false;
  // The session has ended; what the log still has queued is written now.
  while (logFile_.Backlog() > 0) {
    if (!told && std::chrono::steady_clock::now() - start > 500ms) {
      err << "lintrova-cli: writing the rest of the log (" << logFile_.Backlog() / 1024 << " KB) to "
          << logFile_.Path(0) << " ..." << std::endl;
      told = true;
    }
    std::this_thread::sleep_for(20ms);
  }
  logFile_.Flush();
  return !logFile_.Failed();
}

namespace {

bool SaveInto(const ConsoleSaveOptions& files, const SaveRecord& record, const Settings& settings, UserPrompt& prompt) {
  bool allSaved = true;
  // Text is saved before HTML. A failed save is told and the other is still tried, and the result
  // is false if either one failed.
  for (const bool html : {false, true}) {
    const std::string& path = html ? files.html : files.text;
    if (path.empty()) continue;
    SaveRequest request;
    request.content = SaveContent::Both;
    request.html = html;
    request.pathShown = path;
    request.settings = settings;
    const SaveOutcome outcome = SaveCapture(request, record, path, false);
    if (outcome.ok) continue;
    allSaved = false;
    PromptMessage message;
    message.text = SaveFailureText(path, outcome.reason);
    message.icon = PromptIcon::Error;
    prompt.Show(message);
  }
  return allSaved;
}

}  // namespace

bool ConsoleTraffic::SaveAtEnd(const ConsoleSaveOptions& files, UserPrompt& prompt) {
  if (files.text.empty() && files.html.empty()) return true;
  SaveRecord record;
  if (journal_) {
    record.source = journal_->Snapshot();
    // An error only warns: the snapshot still holds what reached the journal before it.
    if (const std::string error = journal_->Error(); !error.empty()) {
      PromptMessage message;
      message.text = error + "; the save holds what was written before";
      message.icon = PromptIcon::Warning;
      prompt.Show(message);
    }
  } else {
    record = {doc_->CommandRecords(), doc_->ResponseRecords(), doc_->AllRecords(), nullptr};
  }
  return SaveInto(files, record, settings_, prompt);
}

int RecoverJournal(const std::string& folder, const ConsoleSaveOptions& files, const Settings& settings,
                   UserPrompt& prompt) {
  std::string error;
  SaveRecord record;
  record.source = SessionJournal::OpenLeftover(folder, &error);
  if (!record.source) {
    PromptMessage message;
    message.text = error;
    message.icon = PromptIcon::Error;
    prompt.Show(message);
    return 1;
  }
  // A failed save keeps the folder, so the journal can be recovered again.
  if (!SaveInto(files, record, settings, prompt)) return 1;
  // The source holds the journal's files open, so it is released before the folder is removed.
  record.source.reset();
  // Failing to remove the folder only warns; the save itself succeeded, so the run still returns
  // 0.
  if (!SessionJournal::RemoveFolder(folder, &error)) {
    PromptMessage message;
    message.text = error;
    message.icon = PromptIcon::Warning;
    prompt.Show(message);
  }
  return 0;
}

void TellLeftoverJournals(const std::string& folder, std::ostream& err) {
  for (const std::string& journal : SessionJournal::LeftoverJournals(folder))
    err << "lintrova-cli: an earlier run ended abruptly and left its session journal " << journal
        << "\nlintrova-cli: save it with: lintrova-cli --recover " << journal << " --save FILE (or --save-html FILE)\n";
}

}  // namespace lintrova
