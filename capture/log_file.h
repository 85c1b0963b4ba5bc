// CFileUtil: the log file. While logging is on, the document hands every log
// line to LogWrite, which appends it to the open file exactly as given.
//
// Size threshold: once the file has grown past the roll-over size (the
// "LfRollOverMB" setting, 64 MB unless changed), the next line goes into a
// continuation file instead, so no file grows without bound and no byte is
// lost. Continuation files are named after the log path: its name without the
// extension, "_", the continuation number, and ".log" ("site.log" continues
// in "site_1.log", then "site_2.log", in the same folder). A run never writes
// into a continuation file of an earlier run: numbering starts after the
// highest one already in the folder, and a continuation file is only ever
// created new. Each file begins with the header, and the newest one becomes
// the log path that "Open last logged file" opens. When a continuation file
// cannot be opened, the lines go on into the current file.
//
// A log file deleted while logging (its link count drops to zero) is noticed
// at the next line: the deletion is reported once and the file is started
// again under its name, with a new header, so later lines are not written
// into a file nobody can read.
//
// Write errors (a full disk, a vanished device) never stall the traffic: the
// first one stops logging (the file is closed, so the log does not go on
// with holes) and is reported once through the warning sink and the stop
// sink. LogWrite is called with the document's lock held, so the sinks must
// not block (the window's sinks queue).
//
// Thread-safe: the document, the command entry path and the script runner
// all write; `mutex_` guards every field.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/profile_store.h"
#include "platform/user_prompt.h"
#include "traffic/log_writer.h"

namespace lintrova {

class CFileUtil final : public LogWriter {
 public:
  // The roll-over size unless SetRollOverSize changes it: large enough that a
  // day of busy logging makes a handful of files, not thousands.
  static constexpr std::uintmax_t kDefaultRollOverSize = std::uintmax_t{64} << 20;

  explicit CFileUtil(UserPrompt& prompt, WarningSink warn = WarnOnStandardError);
  ~CFileUtil() override;
  CFileUtil(const CFileUtil&) = delete;
  CFileUtil& operator=(const CFileUtil&) = delete;

  // Opens `path` for appending (created when missing) and writes the header
  // "Lintrova a.b.c.d logged on mm-dd-yyyy" and a blank line; `appending`
  // (the dialog's "Append to existing file") puts a line feed between old
  // content and the new header. On failure shows "Access denied..." with
  // the path and the system's reason (stop icon) and returns false. An open
  // log is closed first.
  bool LogOpen(const std::string& path, bool appending = false);
  void LogWrite(std::string_view text) override;
  void LogClose();

  // Takes effect at the next line; 0 is taken as 1 byte.
  void SetRollOverSize(std::uintmax_t bytes);
  std::uintmax_t RollOverSize() const;
  // Told once, with the reason, when a write error has stopped logging.
  // Called with the document's lock held: must not block.
  void SetStopSink(WarningSink stopped);

  bool IsOpen() const;
  // Path 0 is the log file (the newest continuation file while logging);
  // 1 and 2 belong to the save functions.
  std::string Path(int index) const;
  void SetPath(int index, std::string path);

  // "<folder>/<name without extension>_<number>.log".
  static std::string ContinuationName(const std::string& logPath, int number);
  // The highest continuation number in the folder of `logPath` (0 when none).
  static int HighestContinuation(const std::string& logPath);
  // The header line for the given date text ("mm-dd-yyyy").
  static std::string Header(const std::string& date);

 private:
  bool OpenFile(const std::string& path, bool mustBeNew = false);
  void RollOver();
  void RestartIfDeleted();
  void WriteAll(std::string_view text);
  void StopOnWriteError(int error);

  UserPrompt& prompt_;
  WarningSink warn_;
  WarningSink stopped_;
  mutable std::mutex mutex_;
  // Guarded by mutex_.
  int fd_ = -1;
  std::uintmax_t size_ = 0;  // bytes in the open file
  std::uintmax_t rollOverSize_ = kDefaultRollOverSize;
  int rollOver_ = 0;
  bool rollOverFailed_ = false;
  std::string basePath_;  // the path given to LogOpen
  std::array<std::string, 3> paths_;
};

}  // namespace lintrova
