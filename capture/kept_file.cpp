#include "capture/kept_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace lintrova {

std::string SystemReason(int error) { return std::strerror(error); }

namespace {

// The file a path names: a symbolic link's target, so that replacing the
// file keeps the link.
std::string WrittenPath(const std::string& path) {
  std::error_code ec;
  if (!std::filesystem::is_symlink(path, ec)) return path;
  const auto target = std::filesystem::weakly_canonical(path, ec);
  return ec ? path : target.string();
}

}  // namespace

KeptFile::~KeptFile() { Abandon(); }

bool KeptFile::Fail(int error) {
  error_ = SystemReason(error);
  return false;
}

bool KeptFile::Open(const std::string& path, Mode mode) {
  Abandon();
  error_.clear();
  mode_ = mode;
  target_ = WrittenPath(path);
  if (mode == Mode::Append) {
    fd_ = ::open(target_.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ < 0) return Fail(errno);
    appendStart_ = ::lseek(fd_, 0, SEEK_END);
    if (appendStart_ < 0) {
      const int error = errno;
      CloseQuietly();
      return Fail(error);
    }
    return true;
  }
  // A folder is not a file to replace, and a name we cannot write to is
  // refused before the work starts, as an in-place write would be.
  struct stat existing {};
  const bool exists = ::stat(target_.c_str(), &existing) == 0;
  if (exists && S_ISDIR(existing.st_mode)) return Fail(EISDIR);
  if (exists && ::access(target_.c_str(), W_OK) != 0) return Fail(errno);
  const std::filesystem::path folder = std::filesystem::path(target_).parent_path();
  temp_ = ((folder.empty() ? std::filesystem::path(".") : folder) / ".lintrova-save-XXXXXX").string();
  fd_ = ::mkostemp(temp_.data(), O_CLOEXEC);
  if (fd_ < 0) {
    const int error = errno;
    temp_.clear();
    return Fail(error);
  }
  ::fchmod(fd_, exists ? (existing.st_mode & 07777) : 0644);
  return true;
}

bool KeptFile::Write(std::string_view data) {
  if (fd_ < 0) return false;
  while (!data.empty()) {
    const ssize_t written = ::write(fd_, data.data(), data.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return Fail(written < 0 ? errno : EIO);
    data.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

bool KeptFile::Commit() {
  if (fd_ < 0) return false;
  if (::fsync(fd_) != 0 && errno != EINVAL) {
    const int error = errno;
    Abandon();
    return Fail(error);
  }
  if (::close(fd_) != 0) {
    fd_ = -1;
    const int error = errno;
    Abandon();
    return Fail(error);
  }
  fd_ = -1;
  if (mode_ == Mode::Replace) {
    if (::rename(temp_.c_str(), target_.c_str()) != 0) {
      const int error = errno;
      ::unlink(temp_.c_str());
      temp_.clear();
      return Fail(error);
    }
    temp_.clear();
  }
  return true;
}

void KeptFile::Abandon() {
  if (mode_ == Mode::Append && fd_ >= 0) {
    if (::ftruncate(fd_, appendStart_) != 0) {
      // Nothing more can be done: the error that led here is reported.
    }
  }
  CloseQuietly();
  if (!temp_.empty()) ::unlink(temp_.c_str());
  temp_.clear();
}

void KeptFile::CloseQuietly() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

}  // namespace lintrova
