#include "capture/log_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "settings/messages.h"
#include "platform/version.h"

namespace lintrova {
namespace {

constexpr std::string_view kAccessDenied = "Access denied.\n\nCannot open %s.\n\nAnother process is using it.";

std::string TodayText() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  char text[16];
  std::strftime(text, sizeof text, "%m-%d-%Y", &local);
  return text;
}

}  // namespace

CFileUtil::CFileUtil(UserPrompt& prompt, WarningSink warn)
    : prompt_(prompt), warn_(warn ? std::move(warn) : WarningSink(WarnOnStandardError)) {}

CFileUtil::~CFileUtil() { LogClose(); }

std::string CFileUtil::Header(const std::string& date) {
  const Version v = ProgramVersion();
  return "Lintrova " + std::to_string(v.major) + "." + std::to_string(v.minor) + "." + std::to_string(v.patch) +
         "." + std::to_string(v.build) + " logged on " + date + "\r\n\r\n";
}

std::string CFileUtil::ContinuationName(const std::string& logPath, int number) {
  const std::filesystem::path path(logPath);
  const std::string name = path.stem().string() + "_" + std::to_string(number) + ".log";
  return (path.parent_path() / name).string();
}

bool CFileUtil::LogOpen(const std::string& path) {
  {
    std::lock_guard lock(mutex_);
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (OpenFile(path)) {
      basePath_ = path;
      paths_[0] = path;
      rollOver_ = 0;
      rollOverFailed_ = false;
      writeErrorReported_ = false;
      WriteAll(Header(TodayText()));
      return true;
    }
  }
  PromptMessage message;
  message.text = FormatMessage(kAccessDenied, path);
  message.icon = PromptIcon::Error;
  prompt_.Show(message);
  return false;
}

// Opens for appending; the caller has closed the previous file.
bool CFileUtil::OpenFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  struct stat info {};
  size_ = (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) ? static_cast<std::uintmax_t>(info.st_size) : 0;
  fd_ = fd;
  return true;
}

void CFileUtil::LogWrite(std::string_view text) {
  std::lock_guard lock(mutex_);
  if (fd_ < 0) return;
  if (size_ > kRollOverSize && !rollOverFailed_) RollOver();
  WriteAll(text);
}

// Continues in the next numbered file; keeps the current one when the next
// cannot be opened.
void CFileUtil::RollOver() {
  const std::string next = ContinuationName(basePath_, ++rollOver_);
  const int previous = fd_;
  if (!OpenFile(next)) {
    rollOverFailed_ = true;
    warn_("cannot open the log continuation file " + next + ": " + std::strerror(errno) +
          "; logging goes on in " + paths_[0]);
    return;
  }
  ::close(previous);
  paths_[0] = next;
  WriteAll(Header(TodayText()));
}

void CFileUtil::WriteAll(std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = ::write(fd_, text.data(), text.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      ReportWriteError(errno);
      return;
    }
    size_ += static_cast<std::uintmax_t>(written);
    text.remove_prefix(static_cast<size_t>(written));
  }
}

void CFileUtil::ReportWriteError(int error) {
  if (writeErrorReported_) return;
  writeErrorReported_ = true;
  warn_("cannot write the log file " + paths_[0] + ": " + std::strerror(error) +
        "; the traffic goes on, further write errors of this log are not reported");
}

void CFileUtil::LogClose() {
  std::lock_guard lock(mutex_);
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

bool CFileUtil::IsOpen() const {
  std::lock_guard lock(mutex_);
  return fd_ >= 0;
}

std::string CFileUtil::Path(int index) const {
  std::lock_guard lock(mutex_);
  return (index >= 0 && index < 3) ? paths_[static_cast<size_t>(index)] : std::string();
}

void CFileUtil::SetPath(int index, std::string path) {
  std::lock_guard lock(mutex_);
  if (index >= 0 && index < 3) paths_[static_cast<size_t>(index)] = std::move(path);
}

}  // namespace lintrova
