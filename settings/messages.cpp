/*
 * FormatMessage fills in only the first "%s" and inserts the argument verbatim. MakePrompt takes
 * the shown text separately and keeps only the message's number.
 */
#include "settings/messages.h"

#include <string>

namespace lintrova {

std::string FormatMessage(std::string_view format, std::string_view argument) {
  std::string text(format);
  if (const auto at = text.find("%s"); at != std::string::npos) text.replace(at, 2, argument);
  return text;
}

PromptMessage MakePrompt(const MessageText& message, std::string text, PromptIcon icon) {
  PromptMessage prompt;
  prompt.text = std::move(text);
  prompt.icon = icon;
  prompt.stringId = message.id;
  return prompt;
}

}  // namespace lintrova
