#include "cli/console_traffic.h"

#include "capture/save_job.h"

namespace lintrova {

const char* const kTrafficUsage =
    "  --log FILE   also write the traffic (both sides) to the log file FILE\n"
    "  --timestamps put a time stamp before each command and response\n"
    "  --hex        show every byte as a hexadecimal group, e.g. [0D]\n"
    "  --data-only  print the data without the CMD >> and RES >> marks\n"
    "  --save FILE  when the session ends (also after SIGTERM), save the record as text into FILE\n"
    "  --save-html FILE\n"
    "               the same as the HTML page of the current layout (the \"SplitType\" setting)\n";

void ConsoleLogLines::LogWrite(std::string_view text) {
  out_ << text << std::flush;
  if (file_ != nullptr) file_->LogWrite(text);
}

ConsoleTraffic::ConsoleTraffic(const Settings& settings, DocumentFlags flags, UserPrompt& prompt,
                               const ConsoleTrafficOptions& options, std::ostream& out)
    : options_(options),
      settings_(settings),
      logFile_(prompt),
      lines_(out, &logFile_) {
  if (options_.hex && !CLintrovaUtil::IsHexView(settings_)) CLintrovaUtil::ToggleViewType(settings_);
  doc_ = std::make_unique<CLintrovaDoc>(settings_, flags, panes_);
  if (options_.timestamps) doc_->ToggleTimeStamp();
  doc_->SetLogWriter(&lines_);
  doc_->SetLogging({true, 2, false, options_.dataOnly});
}

ConsoleTraffic::~ConsoleTraffic() {
  doc_.reset();
  logFile_.LogClose();
}

bool ConsoleTraffic::Start() { return options_.logFile.empty() || logFile_.LogOpen(options_.logFile); }

bool ConsoleTraffic::SaveAtEnd(const ConsoleSaveOptions& files, UserPrompt& prompt) {
  const SaveRecord record{doc_->CommandRecords(), doc_->ResponseRecords(), doc_->AllRecords()};
  bool allSaved = true;
  for (const bool html : {false, true}) {
    const std::string& path = html ? files.html : files.text;
    if (path.empty()) continue;
    SaveRequest request;
    request.content = SaveContent::Both;
    request.html = html;
    request.pathShown = path;
    request.settings = settings_;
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

}  // namespace lintrova
