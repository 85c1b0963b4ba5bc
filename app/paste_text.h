// The bytes that pasted text sends. Each character up to U+00FF is its one
// byte (Latin-1, as the panes show bytes); a character beyond that has no
// single byte, so the paste is refused with a message that names it and
// nothing is sent (it never becomes a silent "?").
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/user_prompt.h"

namespace lintrova {

struct PastedBytes {
  std::string bytes;                     // empty when refused
  std::optional<PromptMessage> refusal;  // why nothing is sent
};

// `utf8`: the clipboard's text as UTF-8.
PastedBytes PasteTextBytes(std::string_view utf8);

}  // namespace lintrova
