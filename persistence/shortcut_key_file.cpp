#include "persistence/shortcut_key_file.h"

#include <cerrno>
#include <cstdio>

#include "commands/command_aid_messages.h"
#include "connections/messages.h"
#include "persistence/persistence_messages.h"
#include "persistence/session_file.h"
#include "persistence/xml/atomic_file.h"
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

void Warn(UserPrompt& prompt, const MessageText& message, std::string text) {
  prompt.Show(MakePrompt(message, std::move(text), PromptIcon::Warning));
}

std::string WithRecordNumber(std::string_view format, size_t record) {
  const auto at = format.find("%d");
  if (at == std::string_view::npos) return std::string(format);
  return std::string(format.substr(0, at)) + std::to_string(record) + std::string(format.substr(at + 2));
}

void ShowRestricted(UserPrompt& prompt) {
  prompt.Show(MakePrompt(messages::kShortcutRestricted, std::string(messages::kShortcutRestricted.text),
                         PromptIcon::Information));
}

// The text form's twenty records, or nothing after the message of the
// first bad record. A CR before the LF (a file from a Windows editor) is not
// part of the command.
std::optional<ShortcutKeySet> ParseTextForm(const std::string& bytes, UserPrompt& prompt, bool& replaced,
                                            size_t& start) {
  ShortcutKeySet keys;
  start = 0;
  for (size_t record = 1; record <= kRecordCount; ++record) {
    const std::string window = bytes.substr(std::min(start, bytes.size()), kRecordWindow);
    const size_t end = window.find('\n');
    std::string line = window.substr(0, end);
    const size_t colon = line.rfind(':');
    if (end == std::string::npos || colon == std::string::npos) {
      Warn(prompt, messages::kNotAKeyFile, std::string(messages::kNotAKeyFile.text));
      return std::nullopt;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string label = line.substr(0, colon);
    const std::string command = line.substr(colon + 1);
    if (label.size() > kShortcutLabelLimit) {
      Warn(prompt, messages::kImportedLabelTooLong, WithRecordNumber(messages::kImportedLabelTooLong.text, record));
      return std::nullopt;
    }
    if (command.size() > kCommandStringLimit) {
      Warn(prompt, messages::kImportedCommandTooLong, WithRecordNumber(messages::kImportedCommandTooLong.text, record));
      return std::nullopt;
    }
    if (!IsValidShortcutLabel(label)) {
      Warn(prompt, messages::kImportedLabelInvalid, WithRecordNumber(messages::kImportedLabelInvalid.text, record));
      return std::nullopt;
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
std::optional<ShortcutKeySet> ReadTextForm(const std::string& path, const std::string& bytes, UserPrompt& prompt) {
  bool replaced = false;
  size_t end = 0;
  const auto keys = ParseTextForm(bytes, prompt, replaced, end);
  if (!keys) return std::nullopt;
  if (replaced) ShowRestricted(prompt);
  if (const size_t extra = LinesWithText(std::string_view(bytes).substr(std::min(end, bytes.size()))); extra > 0)
    prompt.Show(MakePrompt(messages::kKeyLinesNotTaken,
                           FormatMessageArgs(messages::kKeyLinesNotTaken.text, {path, std::to_string(extra)}),
                           PromptIcon::Information));
  return keys;
}

std::optional<ShortcutKeySet> ReadXmlForm(const std::string& path, const std::string& bytes, UserPrompt& prompt) {
  std::string text;
  text.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size(); ++i)
    if (bytes[i] != '\r' || i + 1 >= bytes.size() || bytes[i + 1] != '\n') text += bytes[i];
  xml::CMemXMLElement root;
  const xml::CMemXMLElement* list = root.ParseBuffer(text) ? root.FindChild("ShortcutKeyList") : nullptr;
  if (list == nullptr) {
    Warn(prompt, messages::kNotAKeyFile, std::string(messages::kNotAKeyFile.text));
    return std::nullopt;
  }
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
  if (replaced) ShowRestricted(prompt);
  if (section.moreThanTen)
    prompt.Show(MakePrompt(messages::kExtraKeysIgnored, FormatMessage(messages::kExtraKeysIgnored.text, path),
                           PromptIcon::Information));
  return section.keys;
}

}  // namespace

std::string WithKeyFileExtension(const std::string& path) {
  const std::string lower = Lower(path);
  return lower.size() >= 3 && lower.compare(lower.size() - 3, 3, ".lk") == 0 ? path : path + ".lk";
}

bool ExportShortcutKeyFile(const std::string& path, const ShortcutKeySet& keys, UserPrompt& prompt) {
  std::string error;
  if (xml::WriteFileAtomically(path, KeyFileText(keys), &error)) return true;
  prompt.Show(MakePrompt(messages::kKeyFileNotExported, FormatMessage(messages::kKeyFileNotExported.text, error),
                         PromptIcon::Error));
  return false;
}

std::optional<ShortcutKeySet> ImportShortcutKeyFile(const std::string& path, UserPrompt& prompt) {
  const std::string lower = Lower(path);
  if (lower.find(".lk") == std::string::npos && lower.find(".txt") == std::string::npos) {
    Warn(prompt, messages::kNotAKeyFile, std::string(messages::kNotAKeyFile.text));
    return std::nullopt;
  }
  std::string bytes;
  if (const auto error = ReadRegularFile(path, kMaxKeyFileBytes, bytes)) {
    const int e = error->error;
    if (e == EACCES || e == EPERM || e == EBUSY || e == ETXTBSY)
      prompt.Show(
          MakePrompt(messages::kKeyFileInUse, FormatMessage(messages::kKeyFileInUse.text, path), PromptIcon::Error));
    else
      prompt.Show(MakePrompt(messages::kKeyFileUnreadable,
                             FormatMessageArgs(messages::kKeyFileUnreadable.text, {path, error->Reason()}),
                             PromptIcon::Error));
    return std::nullopt;
  }
  if (bytes.substr(0, kSniffLength).find("xml version") == std::string::npos) return ReadTextForm(path, bytes, prompt);
  return ReadXmlForm(path, bytes, prompt);
}

}  // namespace lintrova
