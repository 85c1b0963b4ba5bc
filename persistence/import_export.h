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
  // Each false with `error` set when the file cannot be written or read.
  std::function<bool(const std::string& path, std::string& error)> exportSettings;
  std::function<bool(const std::string& path, std::string& error)> importSettings;
};

// Runs what OK runs. Every failure is a message; nothing leaves a partly
// written file behind.
void RunImportExport(const ImportExportChoice& choice, const ImportExportHooks& hooks, UserPrompt& prompt);

// The single steps, for tests and for the console.
void ExportHexFile(const std::string& path, const std::vector<RecordPtr>& records, UserPrompt& prompt);
void ImportHexFile(const std::string& path, const std::function<void(const TrafficRecord&)>& importRecord,
                   UserPrompt& prompt);

}  // namespace lintrova
