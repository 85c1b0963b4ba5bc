#include "cli/console_traffic.h"

namespace lintrova {

const char* const kTrafficUsage =
    "  --log FILE   also write the traffic (both sides) to the log file FILE\n"
    "  --timestamps put a time stamp before each command and response\n"
    "  --hex        show every byte as a hexadecimal group, e.g. [0D]\n"
    "  --data-only  print the data without the CMD >> and RES >> marks\n";

OptionTaken TakeTrafficOption(int argc, char** argv, int& i, ConsoleTrafficOptions& options) {
  const std::string arg = argv[i];
  if (arg == "--timestamps") {
    options.timestamps = true;
  } else if (arg == "--hex") {
    options.hex = true;
  } else if (arg == "--data-only") {
    options.dataOnly = true;
  } else if (arg == "--log") {
    if (i + 1 >= argc) return OptionTaken::MissingValue;
    options.logFile = argv[++i];
  } else {
    return OptionTaken::No;
  }
  return OptionTaken::Yes;
}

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

}  // namespace lintrova
