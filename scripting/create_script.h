// "Create New Script" without its window: the form's fields with their
// initial values and rules, the header and body texts, and the steps of
// Create Script (checks, the questions, writing the file). The dialog only
// binds its controls to CreateScriptForm and calls CreateScript.
//
// "Export as Script..." is here as well: the command pane's selected lines
// as QIRC lines.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/error_sink.h"
#include "platform/profile_store.h"
#include "platform/system_error.h"
#include "platform/user_prompt.h"

namespace lintrova {

inline constexpr const char* kManufacturerPlaceholder = "MANUFACTURER";
inline constexpr const char* kModelPlaceholder = "MODEL#";

struct CreateScriptForm {
  enum class DataFormat { Ascii, Hex, Mapping };
  std::string fileName = "MANUFACTURER_MODEL#.TXT";
  std::string filePath;  // the folder; empty: the current folder
  std::string manufacturer = kManufacturerPlaceholder;
  std::string model = kModelPlaceholder;
  std::string description;
  std::string globalWait = "5000";
  bool logEnabled = true;
  std::string logPath;
  bool clearFirst = true;
  bool timeStamp = true;
  DataFormat dataFormat = DataFormat::Hex;
  // The radio values: low 0 ASCII, 1 hexadecimal, 3 not shown, 2 translated;
  // standard and high 0, 1 or 3.
  int low = 0, standard = 0, high = 0;
  bool useTemplate = false;
  bool useLastCommands = false;
  bool useLoopGenerator = false;
};

// A new form: the log path in the data folder, the mapping from the
// current character-mapping selections.
CreateScriptForm NewCreateScriptForm(const std::string& dataFolder, int low, int standard, int high);
// Manufacturer or model changed: the file name and the log path follow.
void NamesChanged(CreateScriptForm& form, const std::string& dataFolder);
// A name field lost the focus empty: its placeholder comes back.
void RestorePlaceholders(CreateScriptForm& form);
// Both names given (not empty, not the placeholders): the file name, the
// log path and its Browse button are enabled.
bool NamesGiven(const CreateScriptForm& form);
// The note shown for "Do Not Display" of a character group, else empty.
std::string DoNotDisplayNote(int group, int value);  // group 0 low, 1 standard, 2 high

// GLOBALWAIT: 1 to 30000, or nullopt.
std::optional<int> ParseGlobalWait(const std::string& text);
extern const char* const kGlobalWaitRangeMessage;

// The texts of the file, exactly as written.
std::string CreateScriptHeader(const CreateScriptForm& form);
std::string LastCommandsSection(const std::vector<std::string>& newestFirst);
std::string LoopSection(const std::string& loopLines);
// "QIRC" text of one Last Commands entry: every byte that is not a letter or
// digit as %XX.
std::string EscapeForQirc(const std::string& bytes);

// What Create Script needs besides the form.
struct CreateScriptContext {
  std::string installFolder;              // holds Template/DRIVER_TEMPLATE.TPL
  std::string dataFolder;                 // holds scrloop.tmp
  std::vector<std::string> lastCommands;  // newest first
  bool oldTemplate = false;               // the maker's "prior to v1.1.1.4" answer
  // Where its file dialogs remember their folders (none: they remember nothing).
  ProfileStore* folders = nullptr;
};

enum class CreateScriptFocus { None, GlobalWait, FileName };
struct CreateScriptResult {
  std::optional<std::string> written;                 // the path of the file written
  CreateScriptFocus focus = CreateScriptFocus::None;  // where the dialog puts the focus
  // What the user is to be told, in order, after the questions.
  std::vector<SystemError> messages;
};

// Create Script (OK): checks the form, asks what must be asked (through
// `ask`, which the dialog answers), writes the file (temporary file and
// rename), removes scrloop.tmp when it was used. Every failure and note comes
// back in the result; nothing is written when a check fails.
CreateScriptResult CreateScript(const CreateScriptForm& form, const CreateScriptContext& context, const AskUser& ask);

// The template file for the answer to the maker's question.
std::string TemplatePath(const std::string& installFolder, bool old);
std::string LoopSectionPath(const std::string& dataFolder);

// One selected line of the command pane as the QIRC text of the command that
// was sent: time stamp, gap and latency texts dropped, "%" as %25, the line
// end as %0D; empty for a blank line or a marker line.
std::string ExportedCommand(std::string_view line);
// Export as Script: the file's text for the selected command-pane text, one
// QIRC line per command.
std::string ExportScriptText(const std::string& path, const std::string& selection);
// The export path with ".txt" appended when it has none (compared in lower
// case).
std::string ExportPath(const std::string& chosen);

}  // namespace lintrova
