// A file the user keeps, written so that a crash or a full disk never
// destroys the previous version: the bytes go to a temporary file in the same
// folder, which is flushed to the disk and then renamed over the target.
// Until Commit succeeds the target is untouched; an uncommitted temporary
// file is removed when the object goes away.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace lintrova::xml {

class AtomicFile {
 public:
  explicit AtomicFile(std::string path);
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // Each returns false and fills Error() with the path and the system's text.
  bool Open();
  bool Write(std::string_view bytes);
  bool Commit();
  void Discard();

  const std::string& Path() const { return path_; }
  const std::string& Error() const { return error_; }

 private:
  bool Fail(int error);

  std::string path_;
  std::string temp_;
  int fd_ = -1;
  std::string error_;
};

// Writes the whole text at once; false with `error` filled on failure.
bool WriteFileAtomically(const std::string& path, std::string_view text, std::string* error = nullptr);

}  // namespace lintrova::xml
