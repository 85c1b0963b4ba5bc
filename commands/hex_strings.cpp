#include "commands/hex_strings.h"

#include "commands/command_aid_messages.h"
#include "commands/shortcut_keys.h"
#include "settings/settings_table.h"

namespace lintrova {

namespace s = settings;

void HexStrings::Open() {
  list_.Clear();
  bool replaced = false;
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
  if (replaced) ShowRestricted();
  initialText_ = list_.Entries().empty() ? std::string() : list_.Entries().front();
}

bool HexStrings::AcceptEdit(const std::string& text) {
  if (text.size() < kHexStringRefusedLength) return true;
  prompt_.Show(MakePrompt(messages::kCommandTooLong, std::string(messages::kCommandTooLong.text), PromptIcon::Warning));
  return false;
}

std::string HexStrings::LeaveField(const std::string& text) {
  bool replaced = false;
  std::string cleaned = ReplaceRestrictedCharacters(text, &replaced);
  if (replaced) replacementNote_ = true;
  return cleaned;
}

bool HexStrings::Send(const std::string& text) {
  if (state_.scriptRunning) {
    prompt_.Show(MakePrompt(messages::kScriptRunning, std::string(messages::kScriptRunning.text), PromptIcon::Warning));
    return false;
  }
  if (!state_.connectionMade) return false;
  // Text sent with Enter never left the field: it is cleaned here, and the
  // note is told the same way.
  bool replaced = false;
  const std::string cleaned = ReplaceRestrictedCharacters(text, &replaced);
  if (replaced) replacementNote_ = true;
  if (replacementNote_) {
    ShowRestricted();
    replacementNote_ = false;
  }
  list_.AddToList(cleaned);
  if (entry_.SendCommandString(cleaned)) return true;
  prompt_.Show(MakePrompt(messages::kIncompleteHexNumber, std::string(messages::kIncompleteHexNumber.text),
                          PromptIcon::Information));
  return false;
}

void HexStrings::Close() {
  ProfileBatch batch(profile_);
  int n = 1;
  for (const std::string& entry : list_.Entries()) PutSetting(profile_, s::HexString, entry, n++);
}

void HexStrings::ShowRestricted() {
  prompt_.Show(
      MakePrompt(messages::kHexRestricted, std::string(messages::kHexRestricted.text), PromptIcon::Information));
}

}  // namespace lintrova
