// What a set-up page's check of its fields decides: whether the page may
// close, which field gets the focus, and the message to show (none when the
// page is quiet, i.e. the check was started by Enter inside the page).
#pragma once

#include <optional>

#include "platform/user_prompt.h"

namespace lintrova {

template <typename Field>
struct PageCheck {
  bool valid = true;
  Field focus{};
  std::optional<PromptMessage> message;
};

// A message box with the exclamation icon, as every validation uses.
inline PromptMessage ValidationMessage(std::string_view text, std::string_view caption = "Lintrova") {
  PromptMessage m;
  m.text = std::string(text);
  m.caption = std::string(caption);
  m.icon = PromptIcon::Warning;
  return m;
}

}  // namespace lintrova
