// Starting another program without waiting for it.
#pragma once

#include <string>
#include <vector>

namespace lintrova {

// Starts `program` with `arguments` in the background. Returns an empty string
// on success, else the reason it could not be started.
std::string StartDetachedProcess(const std::string& program, const std::vector<std::string>& arguments);

}  // namespace lintrova
