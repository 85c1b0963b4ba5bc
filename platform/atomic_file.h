// The one writer of files the user keeps (profile, sessions, key files,
// scripts, saves, exports, device lists).
//
// A regular file (or a new one) is written into a temporary file in the same
// folder (".<name>.XXXXXX"), synced, closed with its result checked, renamed
// over the name, and the folder is synced, so a crash, a full disk or a
// read-only folder never leaves a half file in place of a good one: until
// Commit succeeds the old file is untouched, and an uncommitted temporary
// file is removed.
//
// - A symbolic link is followed (to its final target, at most 40 links): the
//   target is replaced and the link stays.
// - A replaced file keeps its mode (and, where allowed, its owner); a new file
//   gets kNewFileMode minus the process's umask, or the mode the caller asks.
// - A FIFO or a character device is written through: opened and written in
//   place, never replaced by a plain file. A FIFO nobody reads is refused at
//   once instead of blocking.
// - Anything else that is not a regular file (a folder, a socket, a block
//   device) is refused with the reason.
//
// Every descriptor is opened with O_CLOEXEC. Not thread-safe per object;
// separate objects may be used from separate threads.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

#include "platform/system_error.h"

namespace lintrova {

// The mode of a new file before the umask is applied (0644 with umask 022).
inline constexpr mode_t kNewFileMode = 0666;

class AtomicWriter {
 public:
  explicit AtomicWriter(std::string path, mode_t newFileMode = kNewFileMode);
  ~AtomicWriter();  // discards an uncommitted write
  AtomicWriter(const AtomicWriter&) = delete;
  AtomicWriter& operator=(const AtomicWriter&) = delete;

  // Each returns the error, or nullopt on success. After an error the write
  // is discarded and the old file is as it was.
  std::optional<SystemError> Open();
  std::optional<SystemError> Write(std::string_view bytes);
  std::optional<SystemError> Commit();
  void Discard();

  const std::string& Path() const { return path_; }
  // The file actually written: a symbolic link's final target.
  const std::string& Target() const { return target_; }
  // True after Open when the target is a FIFO or a character device.
  bool WritesThrough() const { return through_; }

 private:
  std::optional<SystemError> Fail(int error, const char* what, std::string detail = {});

  std::string path_;
  mode_t newFileMode_;
  std::string target_;
  std::string temp_;
  int fd_ = -1;
  bool through_ = false;
};

// Open, Write and Commit in one.
std::optional<SystemError> WriteFileAtomically(const std::string& path, std::string_view bytes,
                                               mode_t newFileMode = kNewFileMode);

// The final target of a chain of symbolic links (the path itself when it is
// none, or when the chain is longer than 40 links); a relative link is taken
// from its own folder.
std::string ResolveSymbolicLinks(const std::string& path);

}  // namespace lintrova
