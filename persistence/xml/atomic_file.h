// A file the user keeps, written through the program's one atomic writer
// (platform/atomic_file.h): a temporary file in the same folder, synced and
// renamed over the target, so that a crash or a full disk never destroys the
// previous version; a symbolic link is followed, the file's mode kept, a FIFO
// or character device written through. Until Commit succeeds the target is
// untouched; an uncommitted temporary file is removed when the object goes
// away. This is the XML library's view of it, with errors as text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/atomic_file.h"

namespace lintrova::xml {

class AtomicFile {
 public:
  explicit AtomicFile(std::string path);
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // Each returns false and fills Error() with the path, what was being done
  // and the system's text.
  bool Open();
  bool Write(std::string_view bytes);
  bool Commit();
  void Discard();

  const std::string& Path() const { return writer_.Path(); }
  const std::string& Error() const { return error_; }

 private:
  bool Check(const std::optional<SystemError>& error);

  AtomicWriter writer_;
  std::string error_;
};

// Writes the whole text at once; false with `error` filled on failure.
bool WriteFileAtomically(const std::string& path, std::string_view text, std::string* error = nullptr);

}  // namespace lintrova::xml
