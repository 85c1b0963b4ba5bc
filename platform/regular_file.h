// Reading a file the user names (a script, a READFILE target, a session, a
// key file, a settings import). Only a regular file is read: the name is
// opened without blocking (O_NONBLOCK), so a FIFO or a device behind a
// ".txt" name is refused at once with the reason instead of freezing the
// caller, and a file larger than the caller's limit is refused before it is
// read.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "platform/system_error.h"

namespace lintrova {

// The whole file into `text`; nullopt on success. The error's number is
// ENOENT for a missing file, EFBIG for one over `maxBytes`, and its detail
// names the kind of thing that is not a regular file.
std::optional<SystemError> ReadRegularFile(const std::string& path, std::size_t maxBytes, std::string& text);

// "16 MB", "64 KB", "100 bytes": a size limit for messages.
std::string SizeText(std::size_t bytes);

}  // namespace lintrova
