#include "persistence/shortcut_key_file.h"

#include <cerrno>
#include <cstdio>

#include "commands/command_aid_messages.h"
#include "connections/messages.h"
#include "persistence/persistence_messages.h"
#include "persistence/session_file.h"
#include "platform/atomic_file.h"
#include "platform/regular_file.h"

namespace lintrova {

namespace {

constexpr size_t kRecordCount = 20;
// A record is looked for in at most this many bytes from where the last ended.
constexpr size_t kRecordWindow = 300;
// The largest key file read at all (the XML library's own limit).
constexpr size_t kMaxKeyFileBytes = xml::kMaxInputBytes;
// The bytes that tell the XML form from the text form.
constexpr size_t kSniffLength = 256;

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// A refusal with the dialog's stored text.
SystemError Refusal(const std::string& path, const MessageText& message, std::string text) {
  SystemError refusal = StoredMessage(message.id, std::move(text), ErrorSeverity::Warning, path);
  refusal.what = "import the shortcut keys from";
  return refusal;
}

SystemError Note(const std::string& path, const MessageText& message, std::string text) {
  return StoredMessage(message.id, std::move(text), ErrorSeverity::Information, path);
}

std::string WithRecordNumber(std::string_view format, size_t record) {
  const auto at = format.find("%d");
  if (at == std::string_view::npos) return std::string(format);
  return std::string(format.substr(0, at)) + std::to_string(record) + std::string(format.substr(at + 2));
}

SystemError RestrictedNote(const std::string& path) {
  return Note(path, messages::kShortcutRestricted, std::string(messages::kShortcutRestricted.text));
}

// The text form's twenty records, or the refusal of the first bad record.
// A CR before the LF (a file from a Windows editor) is not part of the
// command.
Result<ShortcutKeySet> ParseTextForm(const std::string& path, const std::string& bytes, bool& replaced, size_t& start) {
  ShortcutKeySet keys;
  start = 0;
  for (size_t record = 1; record <= kRecordCount; ++record) {
    const std::string window = bytes.substr(std::min(start, bytes.size()), kRecordWindow);
    const size_t end = window.find('\n');
    std::string line = window.substr(0, end);
    const size_t colon = line.rfind(':');
    if (end == std::string::npos || colon == std::string::npos) {
      return Refusal(path, messages::kNotAKeyFile, std::string(messages::kNotAKeyFile.text));
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string label = line.substr(0, colon);
    const std::string command = line.substr(colon + 1);
    if (label.size() > kShortcutLabelLimit) {
      return Refusal(path, messages::kImportedLabelTooLong,
                     WithRecordNumber(messages::kImportedLabelTooLong.text, record));
    }
    if (command.size() > kCommandStringLimit) {
      return Refusal(path, messages::kImportedCommandTooLong,
                     WithRecordNumber(messages::kImportedCommandTooLong.text, record));
    }
    if (!IsValidShortcutLabel(label)) {
      return Refusal(path, messages::kImportedLabelInvalid,
                     WithRecordNumber(messages::kImportedLabelInvalid.text, record));
    }
    const ShortcutKeyId id{record <= 10 ? ShortcutBar::Ctrl : ShortcutBar::Shift,
                           static_cast<int>(record <= 10 ? record : record - 10)};
    keys.At(id) = {label, ReplaceRestrictedCharacters(command, &replaced)};
    start += end + 1;
  }
  return keys;
}

std::string KeyFileText(const ShortcutKeySet& keys) {
  auto root = NewSessionRoot();
  WriteShortcutKeySection(*root, keys);
  return root->ToText(true);
}

// The lines after the twenty records that hold more than blanks.
size_t LinesWithText(std::string_view rest) {
  size_t count = 0;
  while (!rest.empty()) {
    const size_t end = std::min(rest.find('\n'), rest.size());
    if (rest.substr(0, end).find_first_not_of(" \t\r") != std::string_view::npos) ++count;
    rest.remove_prefix(std::min(end + 1, rest.size()));
  }
  return count;
}

// The text form's keys. The user's file is never rewritten: the keys go to
// the dialog's working copy, and with OK into the profile. Lines after the
// twenty records are not taken, and the user is told so.
Result<ShortcutKeySet> ReadTextForm(const std::string& path, const std::string& bytes) {
  bool replaced = false;
  size_t end = 0;
  Result<ShortcutKeySet> keys = ParseTextForm(path, bytes, replaced, end);
  if (!keys) return keys;
  if (replaced) keys.warnings.push_back(RestrictedNote(path));
  if (const size_t extra = LinesWithText(std::string_view(bytes).substr(std::min(end, bytes.size()))); extra > 0)
    keys.warnings.push_back(Note(path, messages::kKeyLinesNotTaken,
                                 FormatMessageArgs(messages::kKeyLinesNotTaken.text, {path, std::to_string(extra)})));
  return keys;
}

Result<ShortcutKeySet> ReadXmlForm(const std::string& path, const std::string& bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size(); ++i)
    if (bytes[i] != '\r' || i + 1 >= bytes.size() || bytes[i + 1] != '\n') text += bytes[i];
  xml::CMemXMLElement root;
  const xml::CMemXMLElement* list = root.ParseBuffer(text) ? root.FindChild("ShortcutKeyList") : nullptr;
  if (list == nullptr) return Refusal(path, messages::kNotAKeyFile, std::string(messages::kNotAKeyFile.text));
  ShortcutKeySection section = ReadShortcutKeySection(*list);
  // Keys the file lacks come in empty, label and command alike, as a key
  // without its Name or Command attribute does.
  for (ShortcutBar bar : {ShortcutBar::Ctrl, ShortcutBar::Shift}) {
    const size_t present = bar == ShortcutBar::Ctrl ? section.ctrlPresent : section.shiftPresent;
    for (int n = static_cast<int>(present) + 1; n <= kShortcutKeysPerBar; ++n) section.keys.At({bar, n}) = {};
  }
  bool replaced = false;
  for (auto* keys : {&section.keys.ctrl, &section.keys.shift})
    for (ShortcutKey& key : *keys) key.command = ReplaceRestrictedCharacters(key.command, &replaced);
  Result<ShortcutKeySet> keys = section.keys;
  if (replaced) keys.warnings.push_back(RestrictedNote(path));
  if (section.moreThanTen)
    keys.warnings.push_back(
        Note(path, messages::kExtraKeysIgnored, FormatMessage(messages::kExtraKeysIgnored.text, path)));
  return keys;
}

}  // namespace

std::string WithKeyFileExtension(const std::string& path) {
  const std::string lower = Lower(path);
  return lower.size() >= 3 && lower.compare(lower.size() - 3, 3, ".lk") == 0 ? path : path + ".lk";
}

std::optional<SystemError> ExportShortcutKeyFile(const std::string& path, const ShortcutKeySet& keys) {
  auto error = WriteFileAtomically(path, KeyFileText(keys));
  if (!error) return std::nullopt;
  error->text = FormatMessage(messages::kKeyFileNotExported.text, error->Message());
  error->textId = messages::kKeyFileNotExported.id;
  return error;
}

Result<ShortcutKeySet> ImportShortcutKeyFile(const std::string& path) {
  const std::string lower = Lower(path);
  if (lower.find(".lk") == std::string::npos && lower.find(".txt") == std::string::npos)
    return Refusal(path, messages::kNotAKeyFile, std::string(messages::kNotAKeyFile.text));
  std::string bytes;
  if (auto error = ReadRegularFile(path, kMaxKeyFileBytes, bytes)) {
    const int e = error->error;
    const bool inUse = e == EACCES || e == EPERM || e == EBUSY || e == ETXTBSY;
    const MessageText& message = inUse ? messages::kKeyFileInUse : messages::kKeyFileUnreadable;
    error->text = inUse ? FormatMessage(message.text, path) : FormatMessageArgs(message.text, {path, error->Reason()});
    error->textId = message.id;
    return std::move(*error);
  }
  if (bytes.substr(0, kSniffLength).find("xml version") == std::string::npos) return ReadTextForm(path, bytes);
  return ReadXmlForm(path, bytes);
}

}  // namespace lintrova
