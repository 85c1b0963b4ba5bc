#include "platform/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>

namespace lintrova {

std::string SystemError::Reason() const {
  if (!detail.empty()) return detail;
  return std::strerror(error);
}

std::string SystemError::Message() const {
  if (!text.empty()) return text;
  return "Cannot " + what + " " + path + ": " + Reason();
}

namespace {

namespace fs = std::filesystem;

// The folder of a path, "." for a bare name.
std::string FolderOf(const std::string& path) {
  const fs::path parent = fs::path(path).parent_path();
  return parent.empty() ? std::string(".") : parent.string();
}

// ".<name>.XXXXXX" beside the target, with six random letters and digits.
std::string TemporaryName(const std::string& target) {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  thread_local std::mt19937 random{std::random_device{}()};
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
  std::string suffix(6, 'x');
  for (char& c : suffix) c = kLetters[pick(random)];
  const fs::path path(target);
  return (fs::path(FolderOf(target)) / ("." + path.filename().string() + "." + suffix)).string();
}

// What kind of thing stands at a path that is neither a regular file nor
// written through, for the refusal.
const char* KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "it is a folder, not a file";
  if (S_ISBLK(mode)) return "it is a block device (a disk), not a file";
  if (S_ISSOCK(mode)) return "it is a socket, not a file";
  return "it is not a regular file";
}

bool WrittenThrough(mode_t mode) { return S_ISFIFO(mode) || S_ISCHR(mode); }

}  // namespace

std::string ResolveSymbolicLinks(const std::string& path) {
  fs::path current(path);
  for (int hops = 0; hops < 40; ++hops) {
    std::error_code ec;
    if (!fs::is_symlink(current, ec)) return current.string();
    const fs::path target = fs::read_symlink(current, ec);
    if (ec) return current.string();
    current = target.is_absolute() ? target : current.parent_path() / target;
  }
  return path;
}

AtomicWriter::AtomicWriter(std::string path, mode_t newFileMode) : path_(std::move(path)), newFileMode_(newFileMode) {}

AtomicWriter::~AtomicWriter() { Discard(); }

std::optional<SystemError> AtomicWriter::Fail(int error, const char* what, std::string detail) {
  Discard();
  return SystemError{path_, error, what, std::move(detail)};
}

std::optional<SystemError> AtomicWriter::Open() {
  Discard();
  through_ = false;
  if (path_.empty()) return Fail(ENOENT, "write", "no file name was given");
  target_ = ResolveSymbolicLinks(path_);
  struct stat existing {};
  const bool exists = ::stat(target_.c_str(), &existing) == 0;
  if (!exists && errno != ENOENT) return Fail(errno, "write");
  if (exists && WrittenThrough(existing.st_mode)) {
    // O_NONBLOCK: a FIFO without a reader fails at once (ENXIO) instead of
    // waiting; writing then blocks as usual.
    fd_ = ::open(target_.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) {
      const int error = errno;
      return Fail(error, "write", error == ENXIO ? "it is a FIFO that no program is reading" : "");
    }
    struct stat opened {};
    if (::fstat(fd_, &opened) != 0) return Fail(errno, "write");
    if (!WrittenThrough(opened.st_mode)) return Fail(0, "write", KindOf(opened.st_mode));
    const int flags = ::fcntl(fd_, F_GETFL);
    if (flags < 0 || ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK) != 0) return Fail(errno, "write");
    through_ = true;
    return std::nullopt;
  }
  if (exists && !S_ISREG(existing.st_mode)) return Fail(0, "write", KindOf(existing.st_mode));
  // A new file gets the caller's mode through the umask; a replaced one its
  // own mode, set below.
  const mode_t createMode = exists ? 0600 : newFileMode_;
  for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
    temp_ = TemporaryName(target_);
    fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, createMode);
    if (fd_ < 0 && errno != EEXIST) {
      const int error = errno;
      temp_.clear();
      return Fail(error, "create a temporary file for");
    }
  }
  if (fd_ < 0) {
    temp_.clear();
    return Fail(EEXIST, "create a temporary file for");
  }
  if (exists) {
    // Root writing a user's file keeps the user as its owner; anyone else
    // cannot change the owner, and then the file becomes theirs, as any
    // editor's save does.
    if (existing.st_uid != ::geteuid() || existing.st_gid != ::getegid()) {
      if (::fchown(fd_, existing.st_uid, existing.st_gid) != 0) {
        // Not allowed: the file keeps its mode at least.
      }
    }
    if (::fchmod(fd_, existing.st_mode & 07777) != 0) return Fail(errno, "keep the permissions of");
  }
  return std::nullopt;
}

std::optional<SystemError> AtomicWriter::Write(std::string_view bytes) {
  if (fd_ < 0) return Fail(EBADF, "write");
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return Fail(n < 0 ? errno : EIO, "write");
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return std::nullopt;
}

std::optional<SystemError> AtomicWriter::Commit() {
  if (fd_ < 0) return Fail(EBADF, "write");
  if (!through_ && ::fsync(fd_) != 0) return Fail(errno, "write");
  const int fd = fd_;
  fd_ = -1;
  // A failed close can be the first report of a lost write (NFS, quotas).
  if (::close(fd) != 0 && errno != EINTR) return Fail(errno, "write");
  if (through_) {
    through_ = false;
    return std::nullopt;
  }
  if (::rename(temp_.c_str(), target_.c_str()) != 0) return Fail(errno, "replace");
  temp_.clear();
  const std::string folder = FolderOf(target_);
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return SystemError{folder, errno, "sync the folder", {}};
  const bool synced = ::fsync(dir) == 0 || errno == EINVAL;
  const int error = errno;
  ::close(dir);
  if (!synced) return SystemError{folder, error, "sync the folder", {}};
  return std::nullopt;
}

void AtomicWriter::Discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temp_.empty()) ::unlink(temp_.c_str());
  temp_.clear();
}

std::optional<SystemError> WriteFileAtomically(const std::string& path, std::string_view bytes, mode_t newFileMode) {
  AtomicWriter file(path, newFileMode);
  if (auto error = file.Open()) return error;
  if (auto error = file.Write(bytes)) return error;
  return file.Commit();
}

}  // namespace lintrova
