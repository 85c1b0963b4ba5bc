// The twenty shortcut keys, Ctrl+F1..F10 and Shift+F1..F10: each a short
// label and a stored command that is sent through SendCommandString, so the
// %NN escapes work in it. This file holds their rules (the key codes, the
// label rule, the restricted characters), the stored set, the look-up of a
// code and the sender that answers a pressed key.
//
// A key's code is what the panes, the tool bars and the console post as
// WM_HOTKEY: Ctrl+Fn gives 2n-1 (1..19), Shift+Fn gives 19+2n (21..39).
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "commands/command_entry.h"
#include "platform/profile_store.h"
#include "platform/request_queue.h"
#include "platform/error_sink.h"
#include "platform/system_error.h"
#include "settings/connection_state.h"

namespace lintrova {

inline constexpr int kShortcutKeysPerBar = 10;
inline constexpr size_t kShortcutLabelLimit = 10;
// Stored commands and hex strings hold at most this many characters.
inline constexpr size_t kCommandStringLimit = 255;

enum class ShortcutBar { Ctrl, Shift };

struct ShortcutKeyId {
  ShortcutBar bar = ShortcutBar::Ctrl;
  int n = 1;  // 1..10
};

int ShortcutCode(ShortcutKeyId key);
std::optional<ShortcutKeyId> ShortcutKeyFromCode(int code);
// "Ctrl+F1" .. "Shift+F10": the key's name and its default label.
std::string ShortcutKeyName(ShortcutKeyId key);
// "ctrl+f1", "Shift+F7", "CTRL-F10" (any case, "+" or "-"): the key's code.
std::optional<int> ParseShortcutKeyName(std::string_view name);

// Letters, digits, blanks and "+" only (the length is the field's limit).
bool IsValidShortcutLabel(std::string_view label);

// "&", ":", "'", "\"", ";" and the backslash become %26, %3A, %27, %22, %3B
// and %5C; `replaced` (when given) is set when one was found.
std::string ReplaceRestrictedCharacters(std::string_view text, bool* replaced = nullptr);

struct ShortcutKey {
  std::string label;
  std::string command;
  bool operator==(const ShortcutKey&) const = default;
};

// The forty values; index n-1 holds key Fn.
struct ShortcutKeySet {
  std::array<ShortcutKey, kShortcutKeysPerBar> ctrl;
  std::array<ShortcutKey, kShortcutKeysPerBar> shift;

  // Labels "Ctrl+F1".."Shift+F10", commands empty (the dialog's Clear All).
  static ShortcutKeySet Cleared();
  ShortcutKey& At(ShortcutKeyId key);
  const ShortcutKey& At(ShortcutKeyId key) const;
  bool operator==(const ShortcutKeySet&) const = default;
};

// The stored values as they are (settings section "ShortcutKey").
ShortcutKeySet ReadStoredShortcutKeys(const ProfileStore& profile);
// Labels cut to 10 characters and commands to 255, as the dialog shows them.
ShortcutKeySet LoadShortcutKeys(const ProfileStore& profile);
// Stores every label and command, the commands with their restricted
// characters replaced; true when a replacement was made.
bool StoreShortcutKeys(ProfileStore& profile, const ShortcutKeySet& keys);

// The command stored for a code (empty when none is stored); the note "No
// such shortkey" for a number that is no key's code.
Result<std::string> LookUpShortcut(const ProfileStore& profile, int code);

// Answers a pressed key (WM_HOTKEY): refused while a script runs; sent
// through SendCommandString while a connection is made; nothing otherwise.
class ShortcutKeySender {
 public:
  // `errors` hears of refused presses (a script runs, no such key, a
  // command that is not valid hexadecimal).
  ShortcutKeySender(const ProfileStore& profile, CommandEntry& entry, const ConnectionState& state, ErrorSink& errors)
      : profile_(profile), entry_(entry), state_(state), errors_(errors) {}

  // True when the command went out.
  bool Press(int code);
  // WM_HOTKEY; false for any other request.
  bool HandleRequest(const Request& request);

 private:
  const ProfileStore& profile_;
  CommandEntry& entry_;
  const ConnectionState& state_;
  ErrorSink& errors_;
};

}  // namespace lintrova
