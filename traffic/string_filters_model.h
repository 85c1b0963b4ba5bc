// The String Filters dialog's logic (maker set): ten rows of a check box and
// a text of at most 64 characters, a field being editable only while its box
// is ticked; "Default"; and OK, which stores "StrFilter%d" and
// "StrFilterCheck%d" and rebuilds the program's filter list (a text with an
// incomplete "%" escape is reported with 61523 and never matches).
#pragma once

#include <array>
#include <optional>
#include <string>

#include "settings/settings.h"
#include "platform/profile_store.h"
#include "platform/user_prompt.h"

namespace lintrova {

class StringFiltersModel {
 public:
  struct Row {
    bool checked = false;
    std::string text;
  };

  explicit StringFiltersModel(const ProfileStore& store);

  std::array<Row, kStringFilterCount> rows;
  static bool FieldEnabled(const Row& row) { return row.checked; }

  // Takes an edited text; a text at or over the limit is cut to 64
  // characters and the 61529 message is returned for the caller to show.
  std::optional<PromptMessage> Edit(int row, const std::string& text);
  void RestoreDefaults();
  void Ok(ProfileStore& store, Settings& settings, UserPrompt& prompt) const;

  // The message shown when a field reaches its limit.
  static PromptMessage TooLongMessage();
};

}  // namespace lintrova
