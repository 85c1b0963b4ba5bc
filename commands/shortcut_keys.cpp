/*
 * Holds the rules of the twenty shortcut keys: their codes, their names, the label rule and the
 * replacement of restricted characters. It also moves key sets between the profile's settings and
 * ShortcutKeySet. Each bar maps to one label setting and one command setting, indexed by n.
 * StoreShortcutKeys writes all forty values in one ProfileBatch; LookUpShortcut reads a command
 * back for a code, and ShortcutKeySender checks the script and connection state before sending it.
 */
#include "commands/shortcut_keys.h"

#include <cctype>
#include <cstdio>

#include "commands/command_aid_messages.h"
#include "settings/settings_table.h"

namespace lintrova {

namespace s = settings;

namespace {

const StringSetting& LabelSetting(ShortcutBar bar) { return bar == ShortcutBar::Ctrl ? s::SkCtrlFLbl : s::SkShiftFLbl; }
const StringSetting& CommandSetting(ShortcutBar bar) { return bar == ShortcutBar::Ctrl ? s::SkCtrlF : s::SkShiftF; }

// Visits Ctrl F1..F10 and then Shift F1..F10: twenty calls.
template <class Visit>
void ForEachKey(Visit visit) {
  for (ShortcutBar bar : {ShortcutBar::Ctrl, ShortcutBar::Shift})
    for (int n = 1; n <= kShortcutKeysPerBar; ++n) visit(ShortcutKeyId{bar, n});
}

// The cast to unsigned char keeps a negative char from reaching std::tolower.
char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

}  // namespace

// Example: Ctrl+F3 gives 2·3 - 1 = 5, and Shift+F3 gives 19 + 6 = 25.
int ShortcutCode(ShortcutKeyId key) { return key.bar == ShortcutBar::Ctrl ? 2 * key.n - 1 : 19 + 2 * key.n; }

// Even numbers, 20 and numbers outside 1..39 give no key. Example: 25 gives Shift with n = (25 -
// 19) / 2 = 3.
std::optional<ShortcutKeyId> ShortcutKeyFromCode(int code) {
  if (code >= 1 && code <= 19 && code % 2 == 1) return ShortcutKeyId{ShortcutBar::Ctrl, (code + 1) / 2};
  if (code >= 21 && code <= 39 && code % 2 == 1) return ShortcutKeyId{ShortcutBar::Shift, (code - 19) / 2};
  return std::nullopt;
}

std::string ShortcutKeyName(ShortcutKeyId key) {
  return (key.bar == ShortcutBar::Ctrl ? "Ctrl+F" : "Shift+F") + std::to_string(key.n);
}

// Example: "CTRL-F10" lowers to "ctrl-f10"; "ctrl" sets the bar, "-f" is removed, and "10" gives
// code 19. "shift+f0" and "ctrl+f11" give nothing. The result is the code, not the key.
std::optional<int> ParseShortcutKeyName(std::string_view name) {
  std::string lower;
  for (char c : name) lower += Lower(c);
  ShortcutBar bar;
  std::string_view rest = lower;
  if (rest.substr(0, 4) == "ctrl") {
    bar = ShortcutBar::Ctrl;
    rest.remove_prefix(4);
  } else if (rest.substr(0, 5) == "shift") {
    bar = ShortcutBar::Shift;
    rest.remove_prefix(5);
  } else {
    return std::nullopt;
  }
  if (rest.size() < 3 || (rest[0] != '+' && rest[0] != '-') || rest[1] != 'f') return std::nullopt;
  rest.remove_prefix(2);
  if (rest == "10") return ShortcutCode({bar, 10});
  if (rest.size() == 1 && rest[0] >= '1' && rest[0] <= '9') return ShortcutCode({bar, rest[0] - '0'});
  return std::nullopt;
}

// An empty label passes.
bool IsValidShortcutLabel(std::string_view label) {
  for (char c : label)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != ' ' && c != '+') return false;
  return true;
}

// Each restricted character becomes three characters, so the output can be up to three times the
// input's length. *replaced is only ever set to true, so one flag can collect results across
// several calls.
std::string ReplaceRestrictedCharacters(std::string_view text, bool* replaced) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    const char* hex = nullptr;
    switch (c) {
      case '&': hex = "%26"; break;
      case ':': hex = "%3A"; break;
      case '\'': hex = "%27"; break;
      case '"': hex = "%22"; break;
      case ';': hex = "%3B"; break;
      case '\\': hex = "%5C"; break;
      default: out += c; continue;
    }
    out += hex;
    if (replaced != nullptr) *replaced = true;
  }
  return out;
}

// Each label is the key's name, seven to nine characters, within the 10-character limit; each
// command is empty.
ShortcutKeySet ShortcutKeySet::Cleared() {
  ShortcutKeySet keys;
  ForEachKey([&](ShortcutKeyId id) { keys.At(id).label = ShortcutKeyName(id); });
  return keys;
}

// n must be 1..10; index n-1 holds Fn.
ShortcutKey& ShortcutKeySet::At(ShortcutKeyId key) {
  return (key.bar == ShortcutBar::Ctrl ? ctrl : shift)[static_cast<size_t>(key.n - 1)];
}

const ShortcutKey& ShortcutKeySet::At(ShortcutKeyId key) const {
  return (key.bar == ShortcutBar::Ctrl ? ctrl : shift)[static_cast<size_t>(key.n - 1)];
}

ShortcutKeySet ReadStoredShortcutKeys(const ProfileStore& profile) {
  ShortcutKeySet keys;
  ForEachKey([&](ShortcutKeyId id) {
    keys.At(id) = {GetSetting(profile, LabelSetting(id.bar), id.n), GetSetting(profile, CommandSetting(id.bar), id.n)};
  });
  return keys;
}

// Cuts by byte count with substr; a shorter value is left whole.
ShortcutKeySet LoadShortcutKeys(const ProfileStore& profile) {
  ShortcutKeySet keys = ReadStoredShortcutKeys(profile);
  ForEachKey([&](ShortcutKeyId id) {
    ShortcutKey& key = keys.At(id);
    key.label = key.label.substr(0, kShortcutLabelLimit);
    key.command = key.command.substr(0, kCommandStringLimit);
  });
  return keys;
}

// One flag is shared across all twenty commands, so the result is true when any command had a
// replacement. The labels are stored as given.
bool StoreShortcutKeys(ProfileStore& profile, const ShortcutKeySet& keys) {
  bool replaced = false;
  ProfileBatch batch(profile);
  ForEachKey([&](ShortcutKeyId id) {
    const ShortcutKey& key = keys.At(id);
    PutSetting(profile, CommandSetting(id.bar), ReplaceRestrictedCharacters(key.command, &replaced), id.n);
    PutSetting(profile, LabelSetting(id.bar), key.label, id.n);
  });
  return replaced;
}

// A code that belongs to no key gives the stored "No such shortkey" message as information; a
// valid code with no stored command gives an empty string.
Result<std::string> LookUpShortcut(const ProfileStore& profile, int code) {
  const auto key = ShortcutKeyFromCode(code);
  if (!key)
    return StoredMessage(messages::kNoSuchShortkey.id, std::string(messages::kNoSuchShortkey.text),
                         ErrorSeverity::Information);
  return GetSetting(profile, CommandSetting(key->bar), key->n);
}

// The script check comes first and is reported. A missing connection or an empty command returns
// false without a report. A command that SendCommandString refuses is reported as an incomplete
// hex number.
bool ShortcutKeySender::Press(int code) {
  if (state_.scriptRunning) {
    errors_.Report(
        StoredMessage(messages::kScriptRunning.id, std::string(messages::kScriptRunning.text), ErrorSeverity::Warning));
    return false;
  }
  if (!state_.connectionMade) return false;
  const Result<std::string> command = LookUpShortcut(profile_, code);
  if (!command) {
    errors_.Report(command.error());
    return false;
  }
  if (command->empty()) return false;
  if (entry_.SendCommandString(*command)) return true;
  errors_.Report(StoredMessage(messages::kIncompleteHexNumber.id, std::string(messages::kIncompleteHexNumber.text),
                               ErrorSeverity::Information));
  return false;
}

// wParam carries the key's code. A WM_HOTKEY request returns true even when the press is refused,
// since the request was handled.
bool ShortcutKeySender::HandleRequest(const Request& request) {
  if (request.message != WM_HOTKEY) return false;
  Press(static_cast<int>(request.wParam));
  return true;
}

}  // namespace lintrova
