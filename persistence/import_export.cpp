#include "persistence/import_export.h"

#include <cctype>
#include <cerrno>
#include <filesystem>
#include <fstream>

#include "persistence/hex_file.h"
#include "persistence/persistence_messages.h"
#include "persistence/xml/atomic_file.h"
#include "platform/regular_file.h"

namespace lintrova {

namespace {

PromptMessage Message(const MessageText& text, const std::string& path, PromptIcon icon) {
  return MakePrompt(text, FormatMessage(text.text, path), icon);
}

// The reason on its own paragraph after a fixed text.
PromptMessage WithReason(PromptMessage message, const std::string& reason) {
  if (!reason.empty()) message.text += "\n\n" + reason;
  return message;
}

void ExportSettings(const std::string& path, const ImportExportHooks& hooks, UserPrompt& prompt) {
  if (path.empty()) {
    prompt.Show(MakePrompt(messages::kNoExportFile, std::string(messages::kNoExportFile.text), PromptIcon::Warning));
    return;
  }
  std::string error;
  if (!hooks.exportSettings(path, error))
    prompt.Show(WithReason(Message(messages::kCannotCreate, path, PromptIcon::Error), error));
}

void ImportSettings(const std::string& path, const ImportExportHooks& hooks, UserPrompt& prompt) {
  if (path.empty()) {
    prompt.Show(MakePrompt(messages::kNoImportFile, std::string(messages::kNoImportFile.text), PromptIcon::Warning));
    return;
  }
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) {
    prompt.Show(Message(messages::kDoesNotExist, path, PromptIcon::Warning));
    return;
  }
  std::string error;
  if (!hooks.importSettings(path, error))
    prompt.Show(WithReason(Message(messages::kCannotOpen, path, PromptIcon::Error), error));
}

}  // namespace

ImportExportChoice DefaultImportExportChoice(const std::filesystem::path& dataFolder, const std::string& address) {
  ImportExportChoice choice;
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

void ExportHexFile(const std::string& path, const std::vector<RecordPtr>& records, UserPrompt& prompt) {
  if (path.empty()) {
    prompt.Show(MakePrompt(messages::kNoExportFile, std::string(messages::kNoExportFile.text), PromptIcon::Warning));
    return;
  }
  std::error_code ec;
  if (std::filesystem::exists(path, ec)) {
    PromptMessage ask = Message(messages::kFileExists, path, PromptIcon::Question);
    ask.buttons = PromptButtons::YesNo;
    ask.defaultAnswer = PromptAnswer::No;
    if (prompt.Show(ask) != PromptAnswer::Yes) return;
  }
  // The old file is replaced only once the new one is complete.
  std::string error;
  if (!xml::WriteFileAtomically(path, EncodeHexFile(records), &error))
    prompt.Show(WithReason(Message(messages::kCannotCreate, path, PromptIcon::Error), error));
}

void ImportHexFile(const std::string& path, const std::function<void(const TrafficRecord&)>& importRecord,
                   UserPrompt& prompt) {
  if (path.empty()) {
    prompt.Show(MakePrompt(messages::kNoImportFile, std::string(messages::kNoImportFile.text), PromptIcon::Warning));
    return;
  }
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) {
    prompt.Show(Message(messages::kDoesNotExist, path, PromptIcon::Warning));
    return;
  }
  // Only a regular file: a FIFO or a device is refused at once, never
  // waited on.
  std::string bytes;
  if (const auto error = ReadRegularFile(path, kMaxHexFileBytes, bytes)) {
    std::string reason = error->error == EFBIG ? "The file is larger than 64 MB." : error->Reason() + ".";
    reason[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(reason[0])));
    prompt.Show(WithReason(Message(messages::kCannotOpen, path, PromptIcon::Error), reason));
    return;
  }
  const HexImport imported = DecodeHexFile(bytes);
  for (const TrafficRecord& record : imported.records) importRecord(record);
  if (imported.problem == HexImport::Problem::BadHeader)
    prompt.Show(Message(messages::kBadHexHeader, path, PromptIcon::Warning));
  else if (imported.problem == HexImport::Problem::Truncated)
    prompt.Show(Message(messages::kHexTruncated, path, PromptIcon::Warning));
}

void RunImportExport(const ImportExportChoice& choice, const ImportExportHooks& hooks, UserPrompt& prompt) {
  if (choice.exportHex) {
    ExportHexFile(choice.exportHexPath, hooks.allRecords(), prompt);
    if (choice.exportSettings) ExportSettings(choice.exportSettingsPath, hooks, prompt);
  } else {
    ImportHexFile(choice.importHexPath, hooks.importRecord, prompt);
    if (choice.importSettings) ImportSettings(choice.importSettingsPath, hooks, prompt);
  }
}

}  // namespace lintrova
