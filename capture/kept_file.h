// A file the user keeps (a saved text or HTML page), written so that a
// failure or a cancel never leaves a half-written file in place of a good
// one: a new or replaced file goes through the program's one atomic writer
// (platform/atomic_file.h: a temporary file in the same folder, synced and
// renamed over the name); an appended file is written in place and cut back
// to its old length when the writing fails or is abandoned. A symbolic link
// is written through to its target, a FIFO or a character device is written
// into (never replaced by a plain file), and anything else that is not a
// regular file (a folder, a socket, a block device) is refused.
//
// Errors carry the reason ("No space left on device").
#pragma once

#include <sys/types.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/system_error.h"

namespace lintrova {

class AtomicWriter;

class KeptFile {
 public:
  enum class Mode { Replace, Append };

  KeptFile();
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

  // The reason for the last failure; empty when there was none.
  const std::string& Error() const { return error_; }
  // The last failure with its path and what was being done.
  const std::optional<SystemError>& Failure() const { return failure_; }

 private:
  bool Fail(int error, const char* what = "write");
  bool Fail(const SystemError& error);
  void CloseQuietly();

  std::unique_ptr<AtomicWriter> writer_;  // replacing, or writing into a FIFO or device
  int fd_ = -1;                           // appending to a regular file in place
  std::string target_;                    // the file appended to (a link's target)
  off_t appendStart_ = 0;
  std::string error_;
  std::optional<SystemError> failure_;
};

// "Permission denied" for EACCES: the system's text of an error number.
std::string SystemReason(int error);

}  // namespace lintrova
