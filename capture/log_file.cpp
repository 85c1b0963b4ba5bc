#include "capture/log_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "capture/capture_messages.h"
#include "settings/messages.h"
#include "platform/version.h"
#include "traffic/time_stamp.h"

namespace lintrova {
namespace {

std::string TodayText() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  char text[16];
  std::strftime(text, sizeof text, "%m-%d-%Y", &local);
  return text;
}

}  // namespace

void LogErrorOnStandardError(const SystemError& error) { WarnOnStandardError(error.Message()); }

CFileUtil::CFileUtil(LogErrorSink warn) : CFileUtil(std::move(warn), kDefaultQueueBound) {}

CFileUtil::CFileUtil(LogErrorSink warn, size_t queueBound)
    : warn_(warn ? std::move(warn) : LogErrorSink(LogErrorOnStandardError)),
      writer_(
          queueBound, LineWriterThread::WhenFull::Drop, [this](std::string_view text) { AddLine(text); }, false,
          [this] { WritePending(); }) {}

CFileUtil::~CFileUtil() {
  LogClose();
  writer_.Flush();
}

std::string CFileUtil::Header(const std::string& date) {
  const Version v = ProgramVersion();
  return "Lintrova " + std::to_string(v.major) + "." + std::to_string(v.minor) + "." + std::to_string(v.patch) + "." +
         std::to_string(v.build) + " logged on " + date + "\r\n\r\n";
}

std::string CFileUtil::ContinuationName(const std::string& logPath, int number) {
  const std::filesystem::path path(logPath);
  const std::string name = path.stem().string() + "_" + std::to_string(number) + ".log";
  return (path.parent_path() / name).string();
}

int CFileUtil::HighestContinuation(const std::string& logPath) {
  const std::filesystem::path path(logPath);
  std::filesystem::path folder = path.parent_path();
  if (folder.empty()) folder = ".";
  const std::string prefix = path.stem().string() + "_";
  int highest = 0;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.size() <= prefix.size() + 4 || name.compare(0, prefix.size(), prefix) != 0 ||
        name.compare(name.size() - 4, 4, ".log") != 0)
      continue;
    const std::string digits = name.substr(prefix.size(), name.size() - prefix.size() - 4);
    if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) continue;
    highest = std::max(highest, std::stoi(digits));
  }
  return highest;
}

std::optional<SystemError> CFileUtil::LogOpen(const std::string& path, bool appending) {
  // Opened here, so that a failure is known at once; written by the writer.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) {
    SystemError error{path, errno, "open", {}};
    error.text = FormatMessage(capture_texts::kLogAccessDenied, path) +
                 FormatMessage(capture_texts::kSystemReason, std::strerror(error.error));
    return error;
  }
  std::lock_guard lock(mutex_);
  NoteLossIfAny();
  open_ = true;
  failed_ = false;
  paths_[0] = path;
  writer_.PushAction([this, fd, path, appending] { AdoptFile(fd, path, appending); });
  return std::nullopt;
}

void CFileUtil::LogWrite(std::string_view text) {
  std::lock_guard lock(mutex_);
  if (!open_) return;
  // After a loss the log goes on once half the queue is free again, so a
  // medium that keeps falling behind makes long gaps, not a note per line.
  if (lostBytes_ > 0 && writer_.Backlog() <= writer_.Bound() / 2) NoteLossIfAny();
  if (lostBytes_ > 0 || !writer_.Push(text)) {
    if (lostBytes_ == 0) lostFrom_ = FormatTimeStamp();
    lostBytes_ += text.size();
  }
}

// Says in the log (and once to the user) how much was left out while the
// queue was full. The note is queued as an action: it never fails for room.
void CFileUtil::NoteLossIfAny() {
  if (lostBytes_ == 0) return;
  std::string from = lostFrom_;
  while (!from.empty() && from.back() == ' ') from.pop_back();
  const std::string what = std::to_string(lostBytes_) + " bytes of traffic from " + from +
                           " are not in this log: it was written more slowly than the traffic came";
  writer_.PushAction(
      [this, note = "\r\n--- " + what + "; the session journal keeps them for a save ---\r\n"] { AddLine(note); });
  SystemError lost{paths_[0], 0, "write", "lines were left out"};
  lost.text = what + " (" + paths_[0] + ")";
  lost.severity = ErrorSeverity::Warning;
  warn_(lost);
  lostBytes_ = 0;
  lostFrom_.clear();
}

// Writer thread from here on, up to the caller-side accessors.

// Opens for appending; with `mustBeNew` an existing file is refused (EEXIST).
bool CFileUtil::OpenFile(const std::string& path, bool mustBeNew) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | (mustBeNew ? O_EXCL : 0), 0644);
  if (fd < 0) return false;
  struct stat info {};
  size_ = (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) ? static_cast<std::uintmax_t>(info.st_size) : 0;
  fd_ = fd;
  current_ = path;
  return true;
}

void CFileUtil::AdoptFile(int fd, const std::string& path, bool appending) {
  CloseFile();
  struct stat info {};
  size_ = (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) ? static_cast<std::uintmax_t>(info.st_size) : 0;
  fd_ = fd;
  basePath_ = current_ = path;
  // Continuation files of an earlier run are never written into.
  rollOver_ = HighestContinuation(path);
  rollOverFailed_ = false;
  // The old content ends where it ends; a line feed keeps the new header
  // on a line of its own.
  if (appending && size_ > 0) WriteAll("\n");
  if (fd_ >= 0) WriteAll(Header(TodayText()));
}

void CFileUtil::CloseFile() {
  WritePending();
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

// Lines are gathered and written together; a roll-over falls between lines.
void CFileUtil::AddLine(std::string_view text) {
  if (fd_ < 0) return;
  if (size_ + pending_.size() > rollOverSize_.load() && !rollOverFailed_) {
    WritePending();
    if (fd_ >= 0) RollOver();
  }
  pending_.append(text);
  if (pending_.size() >= (size_t{256} << 10)) WritePending();
}

void CFileUtil::WritePending() {
  if (pending_.empty()) return;
  if (fd_ >= 0) RestartIfDeleted();
  if (fd_ >= 0) WriteAll(pending_);
  pending_.clear();
}

// A file deleted while it is open takes every later line with it; one fstat
// per write is cheap beside the write itself.
void CFileUtil::RestartIfDeleted() {
  struct stat info {};
  if (::fstat(fd_, &info) != 0 || info.st_nlink > 0) return;
  ::close(fd_);
  fd_ = -1;
  const std::string path = current_;
  if (!OpenFile(path)) {
    SystemError error{path, errno, "open", {}};
    error.text = "the log file " + path + " was deleted while logging and cannot be made again: " + error.Reason() +
                 "; logging stopped";
    warn_(error);
    error.text = "the log file " + path + " was deleted and cannot be made again: " + error.Reason();
    Stopped(error);
    return;
  }
  SystemError restarted{path, 0, "open", "it was deleted while logging"};
  restarted.text = "the log file " + path + " was deleted while logging; it is started again";
  restarted.severity = ErrorSeverity::Warning;
  warn_(restarted);
  WriteAll(Header(TodayText()));
}

// Continues in the next numbered file that does not exist yet; keeps the
// current one when none can be made.
void CFileUtil::RollOver() {
  const int previous = fd_;
  const std::string previousPath = current_;
  std::string next;
  bool opened = false;
  for (int attempt = 0; attempt < 1000 && !opened; ++attempt) {
    next = ContinuationName(basePath_, ++rollOver_);
    opened = OpenFile(next, true);
    if (!opened && errno != EEXIST) break;
  }
  if (!opened) {
    fd_ = previous;
    current_ = previousPath;
    rollOverFailed_ = true;
    SystemError error{next, errno, "roll over to", {}};
    error.text = "cannot open the log continuation file " + next + ": " + error.Reason() + "; logging goes on in " +
                 previousPath;
    error.severity = ErrorSeverity::Warning;
    warn_(error);
    return;
  }
  ::close(previous);
  {
    std::lock_guard lock(mutex_);
    if (paths_[0] == previousPath) paths_[0] = next;
  }
  WriteAll(Header(TodayText()));
}

void CFileUtil::WriteAll(std::string_view text) {
  while (!text.empty() && fd_ >= 0) {
    const ssize_t written = ::write(fd_, text.data(), text.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      StopOnWriteError(errno);
      return;
    }
    size_ += static_cast<std::uintmax_t>(written);
    text.remove_prefix(static_cast<size_t>(written));
  }
}

// A log with holes would mislead more than a log that ends: the first write
// error closes the file, and the user is told once.
void CFileUtil::StopOnWriteError(int error) {
  ::close(fd_);
  fd_ = -1;
  pending_.clear();
  SystemError failure{current_, error, "write", {}};
  const std::string reason = "cannot write the log file " + current_ + ": " + failure.Reason();
  failure.text = reason + "; logging stopped";
  warn_(failure);
  failure.text = reason;
  Stopped(failure);
}

// Told with the Error severity: logging has stopped.
void CFileUtil::Stopped(const SystemError& error) {
  LogErrorSink sink;
  {
    std::lock_guard lock(mutex_);
    open_ = false;
    failed_ = true;
    sink = stopped_;
  }
  if (sink) sink(error);
}

void CFileUtil::SetRollOverSize(std::uintmax_t bytes) { rollOverSize_ = std::max<std::uintmax_t>(bytes, 1); }

std::uintmax_t CFileUtil::RollOverSize() const { return rollOverSize_; }

void CFileUtil::SetStopSink(LogErrorSink stopped) {
  std::lock_guard lock(mutex_);
  stopped_ = std::move(stopped);
}

void CFileUtil::LogClose() {
  std::lock_guard lock(mutex_);
  if (!open_) return;
  NoteLossIfAny();
  open_ = false;
  writer_.PushAction([this] { CloseFile(); });
}

bool CFileUtil::IsOpen() const {
  std::lock_guard lock(mutex_);
  return open_;
}

bool CFileUtil::Failed() const {
  std::lock_guard lock(mutex_);
  return failed_;
}

void CFileUtil::Flush() { writer_.Flush(); }

size_t CFileUtil::Backlog() const { return writer_.Backlog(); }

std::string CFileUtil::Path(int index) const {
  std::lock_guard lock(mutex_);
  return (index >= 0 && index < 3) ? paths_[static_cast<size_t>(index)] : std::string();
}

void CFileUtil::SetPath(int index, std::string path) {
  std::lock_guard lock(mutex_);
  if (index >= 0 && index < 3) paths_[static_cast<size_t>(index)] = std::move(path);
}

}  // namespace lintrova
