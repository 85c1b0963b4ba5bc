/*
 * Turns a core SystemError into a PromptMessage that carries its Message() text, its stored text
 * id and an icon matching its severity, then shows a list of them one prompt at a time.
 */
#include "platform/error_prompt.h"

namespace lintrova {

PromptMessage ToPrompt(const SystemError& error) {
  PromptMessage message;
  message.text = error.Message();
  message.stringId = error.textId;
  switch (error.severity) {
    case ErrorSeverity::Information: message.icon = PromptIcon::Information; break;
    case ErrorSeverity::Warning: message.icon = PromptIcon::Warning; break;
    case ErrorSeverity::Error: message.icon = PromptIcon::Error; break;
  }
  return message;
}

void ShowErrors(UserPrompt& prompt, const std::vector<SystemError>& errors) {
  for (const SystemError& error : errors) prompt.Show(ToPrompt(error));
}

}  // namespace lintrova
