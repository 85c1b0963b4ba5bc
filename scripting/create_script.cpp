/*
 * Turns the Create New Script form into a script file, and the command pane's selection into an
 * exported script. CreateScript runs its checks in a fixed order: GLOBALWAIT, then the file name,
 * then the replace question. It then joins the template text, the last-commands section and the
 * loop section between the header and BEGIN/END, writes the file and removes the loop file it
 * used. Every failure and note is collected as a SystemError in the result instead of being shown,
 * and questions go through the AskUser callback. The form helpers keep the file name, log path and
 * placeholders in step as the dialog's fields change.
 */
#include "scripting/create_script.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "settings/messages.h"
#include "connections/messages.h"
#include "scripting/script_file.h"

namespace lintrova {

namespace fs = std::filesystem;

namespace {

// Banner rule for the file's main blocks; the section rule below is one '=' shorter and frames the
// Last Commands and Loop sections.
const std::string kRule = "// " + std::string(62, '=') + "\n";
const std::string kSectionRule = "// " + std::string(61, '=') + "\n";

// Id 0 marks these as fixed texts rather than string-table entries; the %s in them is filled by
// FormatMessage with a path or folder.
const MessageText kNoFileName{0, "No file name is specified.\n\nPlease try again"};
const MessageText kReplace{0, "File %s already exists.  Do you want to replace it?"};
const MessageText kTemplateMissing{0, "The Lintrova script template is not found at\n\n%s/Template"};
const MessageText kCannotCreate{0, "%s\n\ncan NOT be created.  Please try again."};
const MessageText kNoLoopSyntax{0, "No loop syntax has been generated.\n\nWould you like to continue?"};
const MessageText kLoopFileUnreadable{0, "The scrloop.tmp cannot be opened"};
const MessageText kDeleteFailed{0, "Error deleting file"};

// A name counts as missing when it is empty or still the placeholder text.
bool IsPlaceholder(const std::string& text, const char* placeholder) { return text.empty() || text == placeholder; }

// Asks a Yes/No question with Yes as the default; with no callback the default is taken, so
// creation goes on.
bool Ask(const AskUser& ask, const MessageText& text, const std::string& argument) {
  PromptMessage question = MakePrompt(text, FormatMessage(text.text, argument), PromptIcon::Question);
  question.buttons = PromptButtons::YesNo;
  question.defaultAnswer = PromptAnswer::Yes;
  return ask ? ask(question) : question.defaultAnswer == PromptAnswer::Yes;
}

// A message for the user, with the file and the cause when there is one.
void Tell(CreateScriptResult& result, const MessageText& text, std::string body, ErrorSeverity severity,
          const SystemError& cause = {}) {
  // Starts from the cause so its file and error details are kept, then puts in the user's text,
  // the text id and the severity.
  SystemError message = cause;
  message.text = std::move(body);
  message.textId = text.id;
  message.severity = severity;
  result.messages.push_back(std::move(message));
}

// Puts the system's reason in parentheses after a blank line, so the cause sits under the message;
// an empty reason leaves the text as it is.
std::string WithReason(std::string text, const std::string& reason) {
  return reason.empty() ? text : text + "\n\n(" + reason + ")";
}

// Hex gives "HEX" and ASCII gives the commented-out "//HEX". Mapping writes the three radio
// values: low 0, standard 1 and high 3 give "DATAFORMAT=0,1,3".
std::string DataFormatLine(const CreateScriptForm& f) {
  switch (f.dataFormat) {
    case CreateScriptForm::DataFormat::Hex: return "HEX\n";
    case CreateScriptForm::DataFormat::Ascii: return "//HEX\n";
    case CreateScriptForm::DataFormat::Mapping: break;
  }
  return "DATAFORMAT=" + std::to_string(f.low) + "," + std::to_string(f.standard) + "," + std::to_string(f.high) + "\n";
}

}  // namespace

const char* const kGlobalWaitRangeMessage =
    "The range for GLOBALWAIT must be between 1ms and 30000ms.  Please try again.";

// The data folder is joined by plain concatenation, so it must end with a separator; the log path
// keeps the placeholder names until NamesChanged replaces it.
CreateScriptForm NewCreateScriptForm(const std::string& dataFolder, int low, int standard, int high) {
  CreateScriptForm form;
  form.logPath = dataFolder + "MANUFACTURER_MODEL#.LOG";
  form.low = low;
  form.standard = standard;
  form.high = high;
  return form;
}

// Both names go in as typed, even when empty or still placeholders: "Acme" and "X1" give
// "Acme_X1.txt" and the data folder plus "Acme_X1.log".
void NamesChanged(CreateScriptForm& form, const std::string& dataFolder) {
  form.fileName = form.manufacturer + "_" + form.model + ".txt";
  form.logPath = dataFolder + form.manufacturer + "_" + form.model + ".log";
}

void RestorePlaceholders(CreateScriptForm& form) {
  if (form.manufacturer.empty()) form.manufacturer = kManufacturerPlaceholder;
  if (form.model.empty()) form.model = kModelPlaceholder;
}

bool NamesGiven(const CreateScriptForm& form) {
  return !IsPlaceholder(form.manufacturer, kManufacturerPlaceholder) && !IsPlaceholder(form.model, kModelPlaceholder);
}

// Only value 3, the not-shown choice, has a note; any group other than 0 or 1 is treated as the
// high group.
std::string DoNotDisplayNote(int group, int value) {
  if (value != 3) return {};
  switch (group) {
    case 0: return "All characters with hexadecimal values lower than 0x20 will be filtered out.";
    case 1: return "All characters with hexadecimal values between 0x20 and 0x7F will be filtered out.";
    default: return "All characters with hexadecimal values higher than 0x7F will be filtered out.";
  }
}

// std::stoi throws on text without a leading number or with one outside int's range, and that
// becomes nullopt. The whole text must be used, so "5000ms" fails, but stoi skips leading white
// space, so " 250" gives 250.
std::optional<int> ParseGlobalWait(const std::string& text) {
  int value = 0;
  size_t used = 0;
  try {
    value = std::stoi(text, &used);
  } catch (const std::exception&) {
    return std::nullopt;
  }
  if (used != text.size() || value < 1 || value > 30000) return std::nullopt;
  return value;
}

// The description may join several texts without a separator when more than one source box is
// ticked, since each box adds its own text.
std::string CreateScriptHeader(const CreateScriptForm& f) {
  std::string h = kRule + "// LINTROVA SCRIPTING\n" + kRule;
  h += "// FILE NAME:\t" + f.fileName;
  h += "\n// DEVICE NAME:\t" + f.manufacturer;
  h += "\n// MODEL NAME:\t" + f.model;
  h += "\n// DESCRIPTION:\t";
  if (f.useLastCommands) h += "Built from 10 last sent QIR commands.";
  if (f.useTemplate) h += f.description;
  if (f.useLoopGenerator) h += "Built from Loop Generator.";
  h += "\n//\n";
  h += "// CONNECTION SETTINGS TYPES:\n"
       "// 1: PC \t- DIRECT FROM PC TO DEVICE USING RS232 CABLE\n"
       "// 2: Ovalis\t- LAN TO Ovalis; Ovalis RS232 TO DEVICE\n"
       "//\t\t- STOP EVENTS, USE PORT 2001\n"
       "// 3: Tamber\t- LAN TO Tamber; Tamber RS232 TO DEVICE\n"
       "//\t\t- STOP EVENTS, USE PORT 2004\n"
       "// 4: Halvard\t- LAN TO Tamber; Tamber RS232 TO DEVICE\n"
       "//\t\t- STOP EVENTS, USE PORT 2005\n"
       "// NOTES\n"
       "// 1: POWER ON DEVICE BECAUSE SOME DEVICES DO NOT HAVE POWER ON\n"
       "//    COMMMAND\n"
       "// 2: POWER OFF DEVICE SHOULD BE CODED LAST SINCE SOME DEVICES\n"
       "//    WILL NOT QUERY ANYTHING WHEN OFF\n"
       "// 3: USE HEX VALUES FOR UNPRINTABLE CHARACTERS\n";
  h += kRule + "// MANDATORY COMMANDS - DO NOT CHANGE\n" + kRule;
  if (f.clearFirst) h += "CLEAR\n";
  // An invalid GLOBALWAIT is simply left out here; CreateScript refuses such a form before it
  // builds the header.
  if (const auto wait = ParseGlobalWait(f.globalWait)) h += "GLOBALWAIT=" + std::to_string(*wait) + "\n";
  // LOGFILE is written only when logging is on and a path is set.
  if (f.logEnabled && !f.logPath.empty()) h += "LOGFILE=" + f.logPath + "\n";
  h += DataFormatLine(f);
  h += f.timeStamp ? "TIMESTAMP\n" : "//TIMESTAMP\n";
  return h;
}

// Keeps ASCII letters and digits and writes every other byte as % with two upper-case hex digits,
// so "PWR ON\r" becomes "PWR%20ON%0D". The four-byte buffer holds "%XX" and its terminator.
std::string EscapeForQirc(const std::string& bytes) {
  std::string out;
  for (const unsigned char c : bytes) {
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
      out += static_cast<char>(c);
    } else {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      out += hex;
    }
  }
  return out;
}

// Writes one QIRC line per stored command, in the order given (newest first); an empty list leaves
// only the section banner.
std::string LastCommandsSection(const std::vector<std::string>& newestFirst) {
  std::string s = kSectionRule + "// 10 Last Sent Commands\n" + kSectionRule + "\n";
  for (const std::string& command : newestFirst) s += "QIRC=" + EscapeForQirc(command) + "\n";
  return s;
}

std::string LoopSection(const std::string& loopLines) {
  return "\n" + kSectionRule + "// Loop Section\n" + kSectionRule + "\n" + loopLines;
}

// The flag picks the template for the older format; the parts are joined with the platform's path
// separators.
std::string TemplatePath(const std::string& installFolder, bool old) {
  return (fs::path(installFolder) / "Template" / (old ? "DRIVER_TEMPLATE_OLD.TPL" : "DRIVER_TEMPLATE.TPL")).string();
}

std::string LoopSectionPath(const std::string& dataFolder) { return dataFolder + "scrloop.tmp"; }

// Each early return hands back a result with no written path. A bad GLOBALWAIT or an empty file
// name also sets the focus field, while a No to a question returns with no message at all.
CreateScriptResult CreateScript(const CreateScriptForm& f, const CreateScriptContext& context, const AskUser& ask) {
  CreateScriptResult result;
  if (!ParseGlobalWait(f.globalWait)) {
    Tell(result, MessageText{0, kGlobalWaitRangeMessage}, kGlobalWaitRangeMessage, ErrorSeverity::Error);
    result.focus = CreateScriptFocus::GlobalWait;
    return result;
  }
  if (f.fileName.empty()) {
    Tell(result, kNoFileName, std::string(kNoFileName.text), ErrorSeverity::Information);
    result.focus = CreateScriptFocus::FileName;
    return result;
  }
  // An empty folder leaves the bare file name, which resolves against the current folder.
  const std::string target = f.filePath.empty() ? f.fileName : (fs::path(f.filePath) / f.fileName).string();
  std::error_code ec;
  // exists reports false when it fails, so an error there asks no replace question and the file is
  // written.
  if (fs::exists(target, ec) && !Ask(ask, kReplace, target)) return result;

  std::string body;
  if (f.useTemplate) {
    const auto text = ReadTextFile(TemplatePath(context.installFolder, context.oldTemplate));
    if (!text) {
      Tell(result, kTemplateMissing,
           WithReason(FormatMessage(kTemplateMissing.text, context.installFolder), text.error().Reason()),
           ErrorSeverity::Error, text.error());
      return result;
    }
    body += *text;
    // Makes sure the template ends with a line break, so that the next section starts on its own
    // line.
    if (!body.empty() && body.back() != '\n') body += '\n';
  }
  const std::string loopPath = LoopSectionPath(context.dataFolder);
  bool loopUsed = false;
  std::string loopText;
  if (f.useLoopGenerator) {
    // With no loop file the user may still go on; the Loop section is then written with an empty
    // body.
    if (!fs::exists(loopPath, ec)) {
      if (!Ask(ask, kNoLoopSyntax, {})) return result;
    } else {
      if (const auto text = ReadTextFile(loopPath)) {
        loopText = *text;
        loopUsed = true;
      } else {
        // An unreadable loop file is reported but does not stop creation; loopUsed stays false, so
        // that file is not removed.
        Tell(result, kLoopFileUnreadable, std::string(kLoopFileUnreadable.text), ErrorSeverity::Error, text.error());
      }
    }
  }
  if (f.useLastCommands) body += LastCommandsSection(context.lastCommands);
  if (f.useLoopGenerator) body += LoopSection(loopText);

  // The file text is the header, BEGIN, a blank line, the body, then END.
  const std::string text = CreateScriptHeader(f) + "BEGIN\n\n" + body + "END\n";
  if (const auto error = WriteScriptFile(target, text)) {
    Tell(result, kCannotCreate, WithReason(FormatMessage(kCannotCreate.text, target), error->Reason()),
         ErrorSeverity::Error, *error);
    return result;
  }
  // The loop file is removed only after the script is written. When remove returns false without
  // an error code, the fixed text is reported instead of a system message.
  if (loopUsed && !fs::remove(loopPath, ec))
    Tell(result, kDeleteFailed, ec ? ec.message() : std::string(kDeleteFailed.text), ErrorSeverity::Error,
         SystemError{loopPath, ec.value(), "delete", {}});
  result.written = target;
  return result;
}

// Looks for ".txt" anywhere in the lower-cased name, so "RUN.TXT" and "a.txt.old" are kept as they
// are and "run" becomes "run.txt".
std::string ExportPath(const std::string& chosen) {
  std::string lower = chosen;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower.find(".txt") == std::string::npos ? chosen + ".txt" : chosen;
}

namespace {

// True when count characters from at are all decimal digits; false when that range runs past the
// end.
bool Digits(std::string_view text, size_t at, size_t count) {
  if (at + count > text.size()) return false;
  for (size_t i = at; i < at + count; ++i)
    if (text[i] < '0' || text[i] > '9') return false;
  return true;
}

// Length of the decoration the panes put before a chunk at the start of
// `line`: a time stamp "hh:mm:ss:mmm  ", a gap "+0.012 s  " or a latency
// "(latency 0.105 s)  "; 0 when there is none.
size_t DecorationLength(std::string_view line) {
  // A time stamp is a two-digit hour, minute and second plus three-digit milliseconds, separated
  // by colons and followed by two blanks: "09:15:02:317  " is 14 characters.
  if (Digits(line, 0, 2) && line.size() >= 14 && line[2] == ':' && Digits(line, 3, 2) && line[5] == ':' &&
      Digits(line, 6, 2) && line[8] == ':' && Digits(line, 9, 3) && line.substr(12, 2) == "  ")
    return 14;
  // Gap and latency texts need digits, a point and digits before their closing text. "+0.012 s
  // PWR" gives 10 and "(latency 0.105 s)  " gives 19; anything else is left as part of the
  // command.
  for (const std::string_view open : {std::string_view("+"), std::string_view("(latency ")}) {
    if (!line.starts_with(open)) continue;
    const std::string_view close = open == "+" ? " s  " : " s)  ";
    const size_t end = line.find(close);
    if (end == std::string_view::npos) continue;
    const std::string_view number = line.substr(open.size(), end - open.size());
    const size_t point = number.find('.');
    if (point == std::string_view::npos || point == 0 || !Digits(number, 0, point) ||
        !Digits(number, point + 1, number.size() - point - 1))
      continue;
    return end + close.size();
  }
  return 0;
}

}  // namespace

// One line of the command pane as the command that was sent: the time
// stamp, gap and latency texts dropped, the line end written as its escape;
// empty for a blank line or a marker line of the program's own.
std::string ExportedCommand(std::string_view line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
  // Strips decorations repeatedly, since a line may carry a time stamp followed by a gap or
  // latency text.
  for (size_t n; (n = DecorationLength(line)) > 0;) line.remove_prefix(n);
  if (line.find_first_not_of(" \t") == std::string_view::npos) return {};
  // Lines framed by "--- " and " ---" are the program's own markers, not sent commands.
  if (line.starts_with("--- ") && line.ends_with(" ---")) return {};
  std::string out;
  for (const char c : line) {
    if (c == '\r') out += "%0D";
    else if (c == '%') out += "%25";  // sent as a percent sign, not read as an escape
    else out += c;
  }
  // Each exported command ends in %0D for the line end that was sent, since the pane's own line
  // end was cut off above.
  return out + "%0D";
}

// The export header is fixed: ASCII data, time stamps commented out and GLOBALWAIT 3000.
std::string ExportScriptText(const std::string& path, const std::string& selection) {
  std::string s = kRule + "// LINTROVA SCRIPTING\n" + kRule;
  s += "// FILE NAME:\t" + path + "\n\n// DESCRIPTION:\t" + "This script was built from display." + "\n//\n";
  s += kRule + "// MANDATORY COMMANDS - DO NOT CHANGE\n" + kRule;
  s += "//HEX\n//TIMESTAMP\nGLOBALWAIT=3000\n\nBEGIN\n\n";
  size_t start = 0;
  // Walks the selection line by line; the last line need not end in a line break, and blank or
  // marker lines add nothing.
  while (start < selection.size()) {
    const auto lf = selection.find('\n', start);
    const std::string command = ExportedCommand(
        std::string_view(selection).substr(start, lf == std::string::npos ? std::string::npos : lf - start));
    if (!command.empty()) s += "QIRC=" + command + "\n";
    if (lf == std::string::npos) break;
    start = lf + 1;
  }
  s += "\nEND\n";
  return s;
}

}  // namespace lintrova
