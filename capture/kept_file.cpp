/*
 * Writes a kept file either through AtomicWriter (replace, or a FIFO or device) or in place
 * through a raw descriptor (append to a regular or new file). Open picks the path and resets any
 * earlier state, Write feeds the chosen path, and Commit or Abandon ends the file. The destructor
 * abandons any file still open. Each failure records both the error number's text and the
 * SystemError.
 */
#include "capture/kept_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/atomic_file.h"

namespace lintrova {

std::string SystemReason(int error) { return std::strerror(error); }

KeptFile::KeptFile() = default;

KeptFile::~KeptFile() { Abandon(); }

bool KeptFile::Fail(int error, const char* what) { return Fail(SystemError{target_, error, what, {}}); }

bool KeptFile::Fail(const SystemError& error) {
  failure_ = error;
  error_ = error.Reason();
  return false;
}

bool KeptFile::Open(const std::string& path, Mode mode) {
  Abandon();
  error_.clear();
  failure_.reset();
  // Both paths act on the link's target, never on the link itself.
  target_ = ResolveSymbolicLinks(path);
  struct stat existing {};
  const bool exists = ::stat(target_.c_str(), &existing) == 0;
  // A FIFO or device opened for append falls through to the AtomicWriter path.
  if (mode == Mode::Append && (!exists || S_ISREG(existing.st_mode))) {
    fd_ = ::open(target_.c_str(), O_WRONLY | O_CREAT | O_NOCTTY | O_CLOEXEC, kNewFileMode);
    if (fd_ < 0) return Fail(errno, "open");
    // The old length is kept so that Abandon can cut the file back to it.
    appendStart_ = ::lseek(fd_, 0, SEEK_END);
    if (appendStart_ < 0) {
      const int error = errno;
      CloseQuietly();
      return Fail(error, "open");
    }
    return true;
  }
  // A name we cannot write to is refused before the work starts, as an
  // in-place write would be.
  if (exists && S_ISREG(existing.st_mode) && ::access(target_.c_str(), W_OK) != 0) return Fail(errno, "write");
  writer_ = std::make_unique<AtomicWriter>(target_);
  if (const auto error = writer_->Open()) {
    writer_.reset();
    return Fail(*error);
  }
  return true;
}

bool KeptFile::Write(std::string_view data) {
  if (writer_) {
    if (const auto error = writer_->Write(data)) {
      writer_.reset();
      return Fail(*error);
    }
    return true;
  }
  if (fd_ < 0) return false;
  while (!data.empty()) {
    const ssize_t written = ::write(fd_, data.data(), data.size());
    if (written < 0 && errno == EINTR) continue;
    // A write of zero bytes is reported as EIO.
    if (written <= 0) return Fail(written < 0 ? errno : EIO);
    data.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

bool KeptFile::Commit() {
  if (writer_) {
    const auto error = writer_->Commit();
    writer_.reset();
    return error ? Fail(*error) : true;
  }
  if (fd_ < 0) return false;
  // EINVAL means the descriptor cannot be synced, which is not a failure.
  if (::fsync(fd_) != 0 && errno != EINVAL) {
    const int error = errno;
    Abandon();
    return Fail(error);
  }
  const int fd = fd_;
  // The descriptor is cleared before close, so a failed close never lets Abandon truncate data
  // that was already synced.
  fd_ = -1;
  if (::close(fd) != 0 && errno != EINTR) return Fail(errno);
  return true;
}

void KeptFile::Abandon() {
  writer_.reset();  // removes its temporary file
  if (fd_ >= 0) {
    // Cuts appended text back to the length the file had before Open.
    if (::ftruncate(fd_, appendStart_) != 0) {
      // Nothing more can be done: the error that led here is reported.
    }
  }
  CloseQuietly();
}

void KeptFile::CloseQuietly() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

}  // namespace lintrova
