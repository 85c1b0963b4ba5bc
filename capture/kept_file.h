// A file the user keeps (a saved text or HTML page), written so that a
// failure or a cancel never leaves a half-written file in place of a good
// one: a new or replaced file is written into a temporary file in the same
// folder, synced and renamed over the name; an appended file is written in
// place and cut back to its old length when the writing fails or is
// abandoned. A symbolic link is written through to its target.
//
// Errors carry the system's reason ("No space left on device").
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

namespace lintrova {

class KeptFile {
 public:
  enum class Mode { Replace, Append };

  KeptFile() = default;
  ~KeptFile();  // abandons an open file
  KeptFile(const KeptFile&) = delete;
  KeptFile& operator=(const KeptFile&) = delete;

  // False (and Error() set) when the file cannot be written.
  bool Open(const std::string& path, Mode mode);
  bool Write(std::string_view data);
  // Makes the written text the file's content; false (Error() set, the old
  // file untouched) when that fails.
  bool Commit();
  // Leaves the file as it was before Open.
  void Abandon();

  // The system's reason for the last failure.
  const std::string& Error() const { return error_; }

 private:
  bool Fail(int error);
  void CloseQuietly();

  int fd_ = -1;
  Mode mode_ = Mode::Replace;
  std::string target_;  // the file written (a link's target)
  std::string temp_;    // the temporary file while replacing
  off_t appendStart_ = 0;
  std::string error_;
};

// "Permission denied" for EACCES: the system's text of an error number.
std::string SystemReason(int error);

}  // namespace lintrova
