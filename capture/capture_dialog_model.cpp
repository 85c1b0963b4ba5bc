/*
 * Backs the log and save dialogs without widgets: Load fills the controls from stored settings and
 * the path history, and Ok turns the chosen controls into a CaptureChoice. Ok runs in a fixed
 * order: ResolvePath completes the name and checks or creates its folder, the history is saved,
 * ConfirmReplace runs for an existing file, then StoreControls saves the boxes. Every user-facing
 * message goes through Tell to the error sink, and every yes/no question goes through Ask. Profile
 * keys are picked by kind_, so the two dialogs share code but never share stored settings.
 */
#include "capture/capture_dialog_model.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "settings/messages.h"
#include "settings/settings_table.h"
#include "capture/capture_messages.h"
#include "capture/kept_file.h"

namespace lintrova {

namespace s = settings;
namespace t = capture_texts;

namespace {

// The number of recent paths each dialog keeps.
constexpr int kHistorySize = 4;

// Log and save store their histories under different keys, so each dialog keeps its own.
StoredListPlace HistoryPlace(CaptureKind kind) {
  return {std::string(kind == CaptureKind::Log ? s::kLogToFile : s::kSaveToFile), "File #%d", kHistorySize};
}

// Any slash counts, so "/x" and "./x" have a folder and a bare "x" has none.
bool HasFolder(const std::string& path) { return path.find('/') != std::string::npos; }

// The name part of a path: what follows the last separator.
std::string_view NamePart(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string_view(path) : std::string_view(path).substr(slash + 1);
}

// Only the name part is searched, so "dir.d/file" has no point.
bool HasPoint(const std::string& path) { return NamePart(path).find('.') != std::string_view::npos; }

// The text after the last point of the name: "a/b.tar.gz" gives "gz", while "a/b." and "a/b" give
// "".
std::string Extension(const std::string& path) {
  const std::string_view name = NamePart(path);
  const size_t point = name.rfind('.');
  return point == std::string_view::npos ? std::string() : std::string(name.substr(point + 1));
}

}  // namespace

std::string TodayForFileName() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  // "mm-dd-yyyy" is ten characters plus the terminator, well inside sixteen.
  char text[16];
  std::strftime(text, sizeof text, "%m-%d-%Y", &local);
  return text;
}

CaptureDialogModel::CaptureDialogModel(CaptureKind kind, ProfileStore& profile, ErrorSink& errors, AskUser ask,
                                       std::filesystem::path dataFolder, bool maker, std::string today)
    : kind_(kind),
      profile_(profile),
      errors_(errors),
      ask_(std::move(ask)),
      dataFolder_(std::move(dataFolder)),
      maker_(maker),
      today_(std::move(today)),
      history_(LoadRecentList(profile, HistoryPlace(kind))) {}

std::string CaptureDialogModel::DefaultPath() const {
  // With folder "/data", a log gets "/data/log" + today_ + ".log" and a save gets "/data/" +
  // today_ + ".txt".
  return (dataFolder_ / ((kind_ == CaptureKind::Log ? "log" + today_ + ".log" : today_ + ".txt"))).string();
}

CaptureControls CaptureDialogModel::Load() const {
  const bool log = kind_ == CaptureKind::Log;
  CaptureControls c;
  c.commands = GetSetting(profile_, log ? s::LfSndBuff : s::SfSndBuff) != 0;
  c.responses = GetSetting(profile_, log ? s::LfRcvBuff : s::SfRcvBuff) != 0;
  // Append is read only while a data box is checked; otherwise it stays false.
  if (OptionsEnabled(c)) c.append = GetSetting(profile_, log ? s::LfOptApndFile : s::SfOptApndFile) != 0;
  if (log) c.dataOnly = GetSetting(profile_, s::DataOnly) != 0;
  else c.html = GetSetting(profile_, s::SfOptSaveHtml) != 0;
  // The history's front entry wins, and the day's default is used only when the history is empty.
  c.path = history_.Entries().empty() ? DefaultPath() : history_.Entries().front();
  return c;
}

// The match is case-sensitive. "a/b.txt" with html drops "txt" and gives "a/b.html"; "a/b" gives
// "a/b.html"; "a/b.html" without html gives "a/b.txt".
std::string CaptureDialogModel::HtmlExtensionRule(const std::string& path, bool html) {
  const std::string ext = Extension(path);
  if (html) {
    if (!HasPoint(path)) return path + ".html";
    return path.substr(0, path.size() - ext.size()) + "html";
  }
  if (ext == "html") return path.substr(0, path.size() - ext.size()) + "txt";
  return path;
}

std::string CaptureDialogModel::BrowseFolder() const {
  const std::string stored = GetSetting(profile_, s::SaveFilePath);
  return stored.empty() ? dataFolder_.string() : stored;
}

std::optional<std::string> CaptureDialogModel::TakeBrowsedName(const std::string& chosen, bool html) {
  if (!HasFolder(chosen)) {
    Tell(SystemError{chosen, 0, "use", "it names no folder"}, std::string(t::kPathInvalid), ErrorSeverity::Warning);
    return std::nullopt;
  }
  std::string name = chosen;
  if (kind_ == CaptureKind::Log) {
    // ".log" may appear anywhere, so "x.log.bak" is kept unchanged.
    if (name.find(".log") == std::string::npos) name += ".log";
  } else if (html || !HasPoint(name)) {
    name = html ? HtmlExtensionRule(name, true) : name + ".txt";
  }
  // The folder is the text before the last slash, which HasFolder guarantees. For "/x" that is "",
  // so BrowseFolder falls back to the data folder.
  PutSetting(profile_, s::SaveFilePath, name.substr(0, name.rfind('/')));
  return name;
}

std::optional<CaptureChoice> CaptureDialogModel::Ok(const CaptureControls& controls, const AskFileName& askOtherName) {
  auto path = ResolvePath(controls.path, controls.html);
  if (!path) return std::nullopt;
  // The history is saved once the path resolves, before the replace question, so it is stored even
  // when the dialog then stays open.
  history_.AddToList(*path);
  SaveRecentList(profile_, HistoryPlace(kind_), history_);
  // The replace question is asked only when overwriting: append off, a data box checked, and the
  // file present.
  if (!controls.append && OptionsEnabled(controls) && std::filesystem::exists(*path) &&
      !ConfirmReplace(*path, controls.html, askOtherName))
    return std::nullopt;
  StoreControls(controls);

  CaptureChoice choice;
  // ConfirmReplace may have swapped in another name, which is passed through the HTML rule here.
  choice.path = kind_ == CaptureKind::Save ? HtmlExtensionRule(*path, controls.html) : *path;
  // Both boxes give 2 and commands alone gives 0; responses alone, or neither box, gives 1.
  choice.content = controls.commands && controls.responses ? 2 : controls.commands ? 0 : 1;
  choice.append = controls.append;
  choice.dataOnly = controls.dataOnly;
  choice.bothForms = maker_ && controls.bothForms;
  choice.html = controls.html;
  return choice;
}

// Steps 1 and 2 of OK: a name, its extension, its folder.
std::optional<std::string> CaptureDialogModel::ResolvePath(std::string path, bool html) {
  if (path.empty()) {
    Tell(SystemError{path, 0, "use", "no file name was given"}, std::string(t::kProvideFileName), ErrorSeverity::Error);
    return std::nullopt;
  }
  // The extension is added only when the name has no point, so "notes.v2" stays as it is.
  if (!HasPoint(path)) path += kind_ == CaptureKind::Log ? ".log" : html ? ".html" : ".txt";
  if (!HasFolder(path)) path = (dataFolder_ / path).string();
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  // An empty parent is checked as the root.
  if (!CheckFolder(folder.empty() ? std::filesystem::path("/") : folder)) return std::nullopt;
  return path;
}

bool CaptureDialogModel::CheckFolder(const std::filesystem::path& folder) {
  std::error_code ec;
  if (std::filesystem::is_directory(folder, ec)) return true;
  const std::string shown = folder.string();
  // The same error_code is reused, so a failed is_directory check does not stop this test.
  if (std::filesystem::exists(folder, ec)) {  // a file where the folder should be
    Tell(SystemError{shown, ENOTDIR, "use", {}}, FormatMessage(t::kFolderInvalid, shown), ErrorSeverity::Warning);
    return false;
  }
  // A "no" keeps the dialog open without a further message.
  if (!Ask(FormatMessage(t::kFolderMissing, shown))) return false;
  std::filesystem::create_directories(folder, ec);
  if (!ec) return true;
  // not_a_directory means a file sits somewhere along the path, so the folder is reported as
  // invalid rather than as impossible to create.
  const auto text = ec == std::errc::not_a_directory ? t::kFolderInvalid : t::kFolderCannotBeCreated;
  Tell(SystemError{shown, ec.value(), "create", {}},
       FormatMessage(text, shown) + FormatMessage(t::kSystemReason, ec.message()), ErrorSeverity::Warning);
  return false;
}

// Step 4 of OK. True when `path` (possibly another name the user chose) may
// be written.
bool CaptureDialogModel::ConfirmReplace(std::string& path, bool html, const AskFileName& askOtherName) {
  for (;;) {
    // "Yes" keeps this name, provided MakeRoom can open it.
    if (Ask(FormatMessage(t::kFileExists, path))) return MakeRoom(path);
    const auto other = askOtherName ? askOtherName() : std::nullopt;
    // Cancelling the name dialog keeps the OK dialog open.
    if (!other) return false;
    path = kind_ == CaptureKind::Save ? HtmlExtensionRule(*other, html) : *other;
    // A new name that already exists goes round again and gets its own replace question.
    if (!std::filesystem::exists(path)) return true;
  }
}

// The replaced file: a log is emptied now, as logging then writes into it;
// a save is only checked for writing, because the save replaces it whole
// (through a temporary file) and a failed save must not cost the old one.
bool CaptureDialogModel::MakeRoom(const std::string& path) {
  // O_NONBLOCK: a FIFO that nobody reads is reported, never waited on.
  const int flags = (kind_ == CaptureKind::Log ? O_WRONLY | O_TRUNC : O_WRONLY) | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  // Without O_CREAT, a file removed since the check fails here instead of being recreated.
  const int fd = ::open(path.c_str(), flags);
  if (fd >= 0) {
    ::close(fd);
    return true;
  }
  const int error = errno;
  Tell(SystemError{path, error, kind_ == CaptureKind::Log ? "empty" : "write", {}},
       FormatMessage(t::kCannotEmpty, path) + FormatMessage(t::kSystemReason, SystemReason(error)),
       ErrorSeverity::Information);
  return false;
}

void CaptureDialogModel::StoreControls(const CaptureControls& c) {
  // Only the log stores dataOnly and only the save stores html; bothForms is never stored.
  if (kind_ == CaptureKind::Log) {
    PutSetting(profile_, s::LfSndBuff, c.commands ? 1 : 0);
    PutSetting(profile_, s::LfRcvBuff, c.responses ? 1 : 0);
    PutSetting(profile_, s::LfOptApndFile, c.append ? 1 : 0);
    PutSetting(profile_, s::DataOnly, c.dataOnly ? 1 : 0);
  } else {
    PutSetting(profile_, s::SfSndBuff, c.commands ? 1 : 0);
    PutSetting(profile_, s::SfRcvBuff, c.responses ? 1 : 0);
    PutSetting(profile_, s::SfOptSaveHtml, c.html ? 1 : 0);
    PutSetting(profile_, s::SfOptApndFile, c.append ? 1 : 0);
  }
}

void CaptureDialogModel::LogOpenFailed() {
  PutSetting(profile_, s::LfSndBuff, 0);
  PutSetting(profile_, s::LfRcvBuff, 0);
}

void CaptureDialogModel::Tell(SystemError error, std::string text, ErrorSeverity severity) {
  error.text = std::move(text);
  error.severity = severity;
  errors_.Report(error);
}

bool CaptureDialogModel::Ask(std::string text) {
  PromptMessage message;
  message.text = std::move(text);
  message.icon = PromptIcon::Question;
  message.buttons = PromptButtons::YesNo;
  message.defaultAnswer = PromptAnswer::Yes;
  // With no front end, the default answer "Yes" is taken, so folders are created and files are
  // replaced.
  return ask_ ? ask_(message) : message.defaultAnswer == PromptAnswer::Yes;
}

}  // namespace lintrova
