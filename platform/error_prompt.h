// How the front ends show the error values that the core returns
// (system_error.h): a message box with the error's Message() (the program's
// stored text when it has one, with its number), the icon of its severity
// and one OK button. Through a ConsolePrompt this is the console's one-line
// form ("lintrova-cli: ..."). Only front ends and tests call these; core code
// returns its errors instead.
#pragma once

#include <vector>

#include "platform/system_error.h"
#include "platform/user_prompt.h"

namespace lintrova {

PromptMessage ToPrompt(const SystemError& error);
// Shows each in turn.
void ShowErrors(UserPrompt& prompt, const std::vector<SystemError>& errors);

}  // namespace lintrova
