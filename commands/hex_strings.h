// The Send Hex Strings window's logic: the five most recent strings (stored
// as "HexString1".."HexString5", 1 the most recent), kept free of the
// restricted characters, and Send through SendCommandString. The Qt window
// only shows it (and the refusals and notes it returns); the tests drive it
// directly.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "commands/command_entry.h"
#include "platform/profile_store.h"
#include "platform/system_error.h"
#include "settings/connection_state.h"
#include "ui/recent_list.h"

namespace lintrova {

// A typed string that reaches this many characters is refused.
inline constexpr size_t kHexStringRefusedLength = 256;

class HexStrings {
 public:
  HexStrings(ProfileStore& profile, CommandEntry& entry, const ConnectionState& state)
      : profile_(profile), entry_(entry), state_(state) {}

  // Opening: reads the stored strings (each cut to 255 characters and
  // cleaned; a cleaned one is written back, and the note for the user comes
  // back once).
  std::optional<SystemError> Open();
  const RecentList& List() const { return list_; }

  // A change of the edit text: the refusal when it is too long; the field
  // then gets back the text it had when the window opened.
  std::optional<SystemError> AcceptEdit(const std::string& text);
  // The field lost the focus: the text with the restricted characters
  // replaced (remembered, to be told at the next Send).
  std::string LeaveField(const std::string& text);
  // Send: true when the text went out; it is then on top of the list. False
  // without a word when there is no connection; the refusal when a script
  // runs or the text is no complete hex notation. The note on replaced
  // characters comes in `warnings`.
  Result<bool> Send(const std::string& text);
  // Close: every entry is written under its number.
  void Close();

  const std::string& InitialText() const { return initialText_; }
  bool ReplacementPending() const { return replacementNote_; }

 private:
  static SystemError RestrictedNote();

  ProfileStore& profile_;
  CommandEntry& entry_;
  const ConnectionState& state_;
  RecentList list_{5};
  std::string initialText_;
  bool replacementNote_ = false;
};

}  // namespace lintrova
