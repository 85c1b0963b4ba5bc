// Opens a finished script in the user's text editor: the desktop's default
// application for the file through Qt; when there is none, $VISUAL or else
// $EDITOR in a terminal; when nothing can open it, a message says which file
// was written, so the user can find it.
#pragma once

#include <string>

#include "platform/user_prompt.h"

namespace lintrova {

void OpenInEditor(const std::string& path, UserPrompt& prompt);

}  // namespace lintrova
