// Opens the help page of a context number (help/<number>.html in the help
// folder) in the desktop's browser.
#pragma once

#include <filesystem>

namespace lintrova {

// False when the page does not exist or no browser could be started.
bool OpenHelpContext(const std::filesystem::path& helpFolder, int context);

}  // namespace lintrova
