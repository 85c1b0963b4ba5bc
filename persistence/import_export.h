// The Import/Export Hex File dialog's logic: its defaults, the checks of the
// Browse buttons and what OK does — hex export, settings export, hex import,
// settings import, in that order. The widget only binds its controls here;
// the program hands in how to reach the traffic and the settings.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/system_error.h"
#include "platform/user_prompt.h"
#include "traffic/traffic_record.h"

namespace lintrova {

struct ImportExportChoice {
  bool exportHex = true;  // the "Export Hex File" radio; false: "Import Hex File"
  std::string exportHexPath;
  bool exportSettings = true;
  std::string exportSettingsPath;
  std::string importHexPath;
  bool importSettings = false;
  std::string importSettingsPath;
};

// The paths: the data folder, the current TCP/IP address and "_HEX.BIN"
// or "_HEX.LTB", for export and import alike (what was exported is what one
// imports again).
ImportExportChoice DefaultImportExportChoice(const std::filesystem::path& dataFolder, const std::string& address);

enum class BrowseKind { HexFile, SettingsExport, SettingsImport };
// The message for a browsed path without ".bin" (or ".ltb"); nothing when
// the path may go into the field.
std::optional<PromptMessage> CheckBrowsedPath(BrowseKind kind, const std::string& path);

struct ImportExportHooks {
  std::function<std::vector<RecordPtr>()> allRecords;
  std::function<void(const TrafficRecord&)> importRecord;
  // Each returns why the file could not be written or read, nothing on
  // success.
  std::function<std::optional<SystemError>(const std::string& path)> exportSettings;
  std::function<std::optional<SystemError>(const std::string& path)> importSettings;
  // Whether an existing hex file may be replaced: the front end asks the
  // user ReplaceHexFileQuestion. Unset: it is not replaced.
  std::function<bool(const std::string& path)> replaceHexFile;
};

// The question asked before an existing hex file is replaced (Yes/No, No by
// default).
PromptMessage ReplaceHexFileQuestion(const std::string& path);

// Runs what OK runs and returns every failure and warning, in the order the
// user is to see them; nothing leaves a partly written file behind.
std::vector<SystemError> RunImportExport(const ImportExportChoice& choice, const ImportExportHooks& hooks);

// The single steps, for tests and for the console. Each returns its failure
// or warning, nothing when all went well (or the user kept the old file).
std::optional<SystemError> ExportHexFile(const std::string& path, const std::vector<RecordPtr>& records,
                                         const std::function<bool(const std::string& path)>& replaceHexFile);
// Records read before a damaged part are imported; the warning says so.
std::optional<SystemError> ImportHexFile(const std::string& path,
                                         const std::function<void(const TrafficRecord&)>& importRecord);

}  // namespace lintrova
