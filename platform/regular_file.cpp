/*
 * Reads a whole user-named file into a string, but only after checking that the opened descriptor
 * is a regular file within the caller's size limit. Failures come back as a SystemError with errno
 * and the action, plus a reason from NotAFile or SizeText for refusals; the Descriptor holder
 * closes the file on every return path.
 */
#include "platform/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace lintrova {

namespace {

std::string NotAFile(mode_t mode) {
  if (S_ISDIR(mode)) return "it is a folder, not a file";
  if (S_ISFIFO(mode)) return "it is a FIFO (a named pipe), not a file";
  if (S_ISCHR(mode)) return "it is a character device, not a file";
  if (S_ISBLK(mode)) return "it is a block device, not a file";
  if (S_ISSOCK(mode)) return "it is a socket, not a file";
  return "it is not a regular file";
}

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

std::string SizeText(std::size_t bytes) {
  // Example: 16777216 gives "16 MB", 65536 gives "64 KB", and 1536, not a whole number of KB,
  // gives "1536 bytes".
  if (bytes >= (1u << 20) && bytes % (1u << 20) == 0) return std::to_string(bytes >> 20) + " MB";
  if (bytes >= (1u << 10) && bytes % (1u << 10) == 0) return std::to_string(bytes >> 10) + " KB";
  return std::to_string(bytes) + " bytes";
}

std::optional<SystemError> ReadRegularFile(const std::string& path, std::size_t maxBytes, std::string& text) {
  text.clear();
  if (path.empty()) return SystemError{path, ENOENT, "open", "no file name was given"};
  // O_NONBLOCK: opening a FIFO for reading never waits for a writer.
  Descriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  // O_NOCTTY keeps a terminal device from becoming the controlling terminal; O_CLOEXEC keeps the
  // descriptor out of child processes.
  if (file.get() < 0) return SystemError{path, errno, "open", {}};
  struct stat info {};
  // fstat checks the descriptor already opened, so the type and size tested belong to the file
  // that will be read, even if the name is changed meanwhile.
  if (::fstat(file.get(), &info) != 0) return SystemError{path, errno, "read", {}};
  if (!S_ISREG(info.st_mode)) return SystemError{path, EINVAL, "open", NotAFile(info.st_mode)};
  if (static_cast<std::size_t>(info.st_size) > maxBytes)
    return SystemError{path, EFBIG, "open", "it is larger than " + SizeText(maxBytes)};
  text.reserve(static_cast<std::size_t>(info.st_size));
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(file.get(), buffer, sizeof buffer);
    // An interrupted read is retried.
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n < 0) return SystemError{path, errno, "read", {}};
    if (n == 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
    // The file grew while it was read.
    if (text.size() > maxBytes) {
      text.clear();
      return SystemError{path, EFBIG, "open", "it is larger than " + SizeText(maxBytes)};
    }
  }
  return std::nullopt;
}

}  // namespace lintrova
