/*
 * Carries out the Import/Export dialog: default paths, the checks on browsed paths and the steps
 * that RunImportExport runs. Hex export encodes the records with EncodeHexFile and writes them
 * atomically after the replace question. Hex import reads a regular file of at most
 * kMaxHexFileBytes, decodes it, passes each record to the caller and then reports any damage.
 * Settings steps call the hooks and wrap what they return. Each failure becomes a SystemError
 * whose text is a stored message with the path filled in, built by Failure or NoFile.
 */
#include "persistence/import_export.h"

#include <cctype>
#include <cerrno>
#include <filesystem>
#include <fstream>

#include "persistence/hex_file.h"
#include "persistence/persistence_messages.h"
#include "platform/atomic_file.h"
#include "platform/regular_file.h"

namespace lintrova {

namespace {

PromptMessage Message(const MessageText& text, const std::string& path, PromptIcon icon) {
  return MakePrompt(text, FormatMessage(text.text, path), icon);
}

// The failure with the stored text about `path`, and the cause's path,
// error number and reason; the cause's reason goes on its own paragraph
// after the fixed text.
SystemError Failure(const MessageText& text, const std::string& path, ErrorSeverity severity,
                    const SystemError& cause = {}, const std::string& reason = {}) {
  SystemError failure = cause;
  // A cause that already names a path keeps it; only an empty path takes the chosen one.
  if (failure.path.empty()) failure.path = path;
  failure.text = FormatMessage(text.text, path);
  if (!reason.empty()) failure.text += "\n\n" + reason;
  failure.textId = text.id;
  failure.severity = severity;
  return failure;
}

// A hook's reason, or nothing when it gave none.
std::string ReasonOf(const SystemError& error) {
  // A hook error with neither an error number nor a detail has no reason to add, so the message
  // ends at the stored text.
  return error.error != 0 || !error.detail.empty() ? error.Reason() : std::string();
}

// Names no path and is only a warning: the field was left empty.
SystemError NoFile(const MessageText& text) {
  return StoredMessage(text.id, std::string(text.text), ErrorSeverity::Warning);
}

std::optional<SystemError> ExportSettings(const std::string& path, const ImportExportHooks& hooks) {
  if (path.empty()) return NoFile(messages::kNoExportFile);
  if (const auto error = hooks.exportSettings(path))
    return Failure(messages::kCannotCreate, path, ErrorSeverity::Error, *error, ReasonOf(*error));
  return std::nullopt;
}

std::optional<SystemError> ImportSettings(const std::string& path, const ImportExportHooks& hooks) {
  if (path.empty()) return NoFile(messages::kNoImportFile);
  std::error_code ec;
  // A check that itself fails sets ec and returns false, so it reads as a missing file.
  if (!std::filesystem::exists(path, ec))
    return Failure(messages::kDoesNotExist, path, ErrorSeverity::Warning, SystemError{path, ENOENT, "import", {}});
  if (const auto error = hooks.importSettings(path))
    return Failure(messages::kCannotOpen, path, ErrorSeverity::Error, *error, ReasonOf(*error));
  return std::nullopt;
}

}  // namespace

ImportExportChoice DefaultImportExportChoice(const std::filesystem::path& dataFolder, const std::string& address) {
  ImportExportChoice choice;
  // For example, data folder "/data" and address "host1" give "/data/host1_HEX.BIN" and
  // "/data/host1_HEX.LTB".
  const std::string base = (dataFolder / address).string();
  choice.exportHexPath = base + "_HEX.BIN";
  choice.exportSettingsPath = base + "_HEX.LTB";
  choice.importHexPath = choice.exportHexPath;
  choice.importSettingsPath = choice.exportSettingsPath;
  return choice;
}

std::optional<PromptMessage> CheckBrowsedPath(BrowseKind kind, const std::string& path) {
  switch (kind) {
    case BrowseKind::HexFile:
      // A case-sensitive search for the text anywhere in the path, not only at its end.
      if (path.find(".bin") == std::string::npos) return Message(messages::kNotAHexFile, path, PromptIcon::Warning);
      break;
    case BrowseKind::SettingsExport:
      if (path.find(".ltb") == std::string::npos)
        return Message(messages::kNotASettingsExport, path, PromptIcon::Warning);
      break;
    case BrowseKind::SettingsImport:
      if (path.find(".ltb") == std::string::npos)
        return Message(messages::kNotASettingsImport, path, PromptIcon::Warning);
      break;
  }
  return std::nullopt;
}

PromptMessage ReplaceHexFileQuestion(const std::string& path) {
  PromptMessage ask = Message(messages::kFileExists, path, PromptIcon::Question);
  ask.buttons = PromptButtons::YesNo;
  ask.defaultAnswer = PromptAnswer::No;
  return ask;
}

std::optional<SystemError> ExportHexFile(const std::string& path, const std::vector<RecordPtr>& records,
                                         const std::function<bool(const std::string& path)>& replaceHexFile) {
  if (path.empty()) return NoFile(messages::kNoExportFile);
  std::error_code ec;
  // An existing file with no replaceHexFile hook, or a No answer, ends the step with no error and
  // the old file untouched.
  if (std::filesystem::exists(path, ec) && !(replaceHexFile && replaceHexFile(path))) return std::nullopt;
  // The old file is replaced only once the new one is complete.
  if (const auto error = WriteFileAtomically(path, EncodeHexFile(records)))
    return Failure(messages::kCannotCreate, path, ErrorSeverity::Error, *error, error->Message());
  return std::nullopt;
}

std::optional<SystemError> ImportHexFile(const std::string& path,
                                         const std::function<void(const TrafficRecord&)>& importRecord) {
  if (path.empty()) return NoFile(messages::kNoImportFile);
  std::error_code ec;
  if (!std::filesystem::exists(path, ec))
    return Failure(messages::kDoesNotExist, path, ErrorSeverity::Warning, SystemError{path, ENOENT, "import", {}});
  // Only a regular file: a FIFO or a device is refused at once, never
  // waited on.
  std::string bytes;
  if (const auto error = ReadRegularFile(path, kMaxHexFileBytes, bytes)) {
    // EFBIG marks a file over the limit; any other error uses its own reason, whose first letter
    // is then made a capital.
    std::string reason = error->error == EFBIG ? "The file is larger than 64 MB." : error->Reason() + ".";
    reason[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(reason[0])));
    return Failure(messages::kCannotOpen, path, ErrorSeverity::Error, *error, reason);
  }
  const HexImport imported = DecodeHexFile(bytes);
  // Every decoded record is delivered before a problem is reported, so a damaged file still
  // imports the records before the damage.
  for (const TrafficRecord& record : imported.records) importRecord(record);
  if (imported.problem == HexImport::Problem::BadHeader)
    return Failure(messages::kBadHexHeader, path, ErrorSeverity::Warning, SystemError{path, 0, "import", "bad header"});
  if (imported.problem == HexImport::Problem::Truncated)
    return Failure(messages::kHexTruncated, path, ErrorSeverity::Warning, SystemError{path, 0, "import", "truncated"});
  return std::nullopt;
}

std::vector<SystemError> RunImportExport(const ImportExportChoice& choice, const ImportExportHooks& hooks) {
  std::vector<SystemError> errors;
  const auto keep = [&errors](std::optional<SystemError> error) {
    if (error) errors.push_back(std::move(*error));
  };
  if (choice.exportHex) {
    // Settings export runs even when the hex export failed or was declined; both results are
    // collected in that order.
    keep(ExportHexFile(choice.exportHexPath, hooks.allRecords(), hooks.replaceHexFile));
    if (choice.exportSettings) keep(ExportSettings(choice.exportSettingsPath, hooks));
  } else {
    // The import side always imports the hex file; the settings follow only when their box is
    // checked.
    keep(ImportHexFile(choice.importHexPath, hooks.importRecord));
    if (choice.importSettings) keep(ImportSettings(choice.importSettingsPath, hooks));
  }
  return errors;
}

}  // namespace lintrova
