#include "persistence/shortcut_key_file.h"

#include <cstdio>
#include <fstream>

#include "commands/command_aid_messages.h"
#include "persistence/session_file.h"
#include "persistence/xml/atomic_file.h"

namespace lintrova {

namespace {

constexpr size_t kRecordCount = 20;
// A record is looked for in at most this many bytes from where the last ended.
constexpr size_t kRecordWindow = 300;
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
std::optional<ShortcutKeySet> ParseTextForm(const std::string& bytes, UserPrompt& prompt, bool& replaced) {
  ShortcutKeySet keys;
  size_t start = 0;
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
      Warn(prompt, messages::kImportedCommandTooLong,
           WithRecordNumber(messages::kImportedCommandTooLong.text, record));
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

// Converts the text form in place; false after telling the user.
bool ConvertTextForm(const std::string& path, const std::string& bytes, UserPrompt& prompt) {
  bool replaced = false;
  const auto keys = ParseTextForm(bytes, prompt, replaced);
  if (!keys) return false;
  std::string error;
  if (!xml::WriteFileAtomically(path, KeyFileText(*keys), &error)) {
    prompt.Show(MakePrompt(messages::kKeyFileNotConverted,
                           FormatMessage(messages::kKeyFileNotConverted.text, path) + "\n\n(" + error + ")",
                           PromptIcon::Error));
    return false;
  }
  if (replaced) ShowRestricted(prompt);
  return true;
}

std::optional<ShortcutKeySet> ReadXmlForm(const std::string& path, UserPrompt& prompt) {
  xml::CMemXMLElement root;
  const xml::CMemXMLElement* list = root.ParseFile(path) ? root.FindChild("ShortcutKeyList") : nullptr;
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
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    prompt.Show(MakePrompt(messages::kKeyFileInUse, FormatMessage(messages::kKeyFileInUse.text, path),
                           PromptIcon::Error));
    return std::nullopt;
  }
  // The text form is read no further than its twenty records can reach.
  std::string bytes(kRecordCount * kRecordWindow, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<size_t>(in.gcount()));
  in.close();
  if (bytes.substr(0, kSniffLength).find("xml version") == std::string::npos &&
      !ConvertTextForm(path, bytes, prompt))
    return std::nullopt;
  return ReadXmlForm(path, prompt);
}

}  // namespace lintrova
