// A file the user keeps, written through the program's one atomic writer
// (platform/atomic_file.h): a temporary file in the same folder, synced and
// renamed over the target, so that a crash or a full disk never destroys the
// previous version; a symbolic link is followed, the file's mode kept, a FIFO
// or character device written through. Until Commit succeeds the target is
// untouched; an uncommitted temporary file is removed when the object goes
// away. This is the XML library's view of it; its errors are the writer's
// values (the path, the system's error number, what was being done).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/atomic_file.h"
#include "platform/system_error.h"

namespace lintrova::xml {

class AtomicFile {
 public:
  explicit AtomicFile(std::string path);
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // Each returns the error that stopped it; nullopt on success.
  std::optional<SystemError> Open();
  std::optional<SystemError> Write(std::string_view bytes);
  std::optional<SystemError> Commit();
  void Discard();

  const std::string& Path() const { return writer_.Path(); }

 private:
  AtomicWriter writer_;
};

// Writes the whole text at once; the error that stopped it, or nullopt.
std::optional<SystemError> WriteFileAtomically(const std::string& path, std::string_view text);

}  // namespace lintrova::xml
