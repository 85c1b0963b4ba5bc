/*
 * Keeps the Send Hex Strings list in step with the profile. Open loads and cleans the stored
 * strings, and the edit and focus hooks refuse overlong text and clean what was typed. Send cleans
 * again, records the string and hands it to command entry, and Close writes the list back. A
 * replacement note left pending by LeaveField or Send is reported with the next Send that gets
 * past the script and connection checks.
 */
#include "commands/hex_strings.h"

#include "commands/command_aid_messages.h"
#include "commands/shortcut_keys.h"
#include "settings/settings_table.h"

namespace lintrova {

namespace s = settings;

std::optional<SystemError> HexStrings::Open() {
  list_.Clear();
  bool replaced = false;
  // Read from 5 down to 1, so HexString1 is the last added. One note is returned however many
  // strings were cleaned.
  for (int n = 5; n >= 1; --n) {
    const std::string stored = GetSetting(profile_, s::HexString, n);
    if (stored.empty()) continue;
    bool changed = false;
    const std::string cleaned = ReplaceRestrictedCharacters(stored.substr(0, kCommandStringLimit), &changed);
    if (changed) {
      PutSetting(profile_, s::HexString, cleaned, n);
      replaced = true;
    }
    list_.AddToList(cleaned);
  }
  initialText_ = list_.Entries().empty() ? std::string() : list_.Entries().front();
  if (replaced) return RestrictedNote();
  return std::nullopt;
}

std::optional<SystemError> HexStrings::AcceptEdit(const std::string& text) {
  // A 255-character text passes; one of 256 or more gets the warning.
  if (text.size() < kHexStringRefusedLength) return std::nullopt;
  return StoredMessage(messages::kCommandTooLong.id, std::string(messages::kCommandTooLong.text),
                       ErrorSeverity::Warning);
}

std::string HexStrings::LeaveField(const std::string& text) {
  bool replaced = false;
  std::string cleaned = ReplaceRestrictedCharacters(text, &replaced);
  if (replaced) replacementNote_ = true;
  return cleaned;
}

Result<bool> HexStrings::Send(const std::string& text) {
  if (state_.scriptRunning)
    return StoredMessage(messages::kScriptRunning.id, std::string(messages::kScriptRunning.text),
                         ErrorSeverity::Warning);
  if (!state_.connectionMade) return false;
  // Text sent with Enter never left the field: it is cleaned here, and the
  // note is told the same way.
  bool replaced = false;
  const std::string cleaned = ReplaceRestrictedCharacters(text, &replaced);
  if (replaced) replacementNote_ = true;
  std::vector<SystemError> notes;
  if (replacementNote_) {
    notes.push_back(RestrictedNote());
    replacementNote_ = false;
  }
  // Added before sending, so the string joins the list even when SendCommandString refuses it.
  list_.AddToList(cleaned);
  Result<bool> sent =
      entry_.SendCommandString(cleaned)
          ? Result<bool>(true)
          : Result<bool>(StoredMessage(messages::kIncompleteHexNumber.id,
                                       std::string(messages::kIncompleteHexNumber.text), ErrorSeverity::Information));
  sent.warnings = std::move(notes);
  return sent;
}

void HexStrings::Close() {
  // Entries are written in list order under numbers 1 upward, inside a ProfileBatch on the
  // profile.
  ProfileBatch batch(profile_);
  int n = 1;
  for (const std::string& entry : list_.Entries()) PutSetting(profile_, s::HexString, entry, n++);
}

SystemError HexStrings::RestrictedNote() {
  return StoredMessage(messages::kHexRestricted.id, std::string(messages::kHexRestricted.text),
                       ErrorSeverity::Information);
}

}  // namespace lintrova
