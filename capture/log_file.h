// CFileUtil: the log file. While logging is on, the document hands every log
// line to LogWrite, which appends it to the open file exactly as given.
//
// Size threshold: once the file has grown past 131072 bytes, the next line
// goes into a continuation file instead, so no file grows without bound and
// no byte is lost. Continuation files are named after the log path: its name
// without the extension, "_", the continuation number from 1 up, and ".log"
// ("site.log" continues in "site_1.log", then "site_2.log", in the same
// folder). Each file begins with the header, and the newest one becomes the
// log path that "Open last logged file" opens. When a continuation file
// cannot be opened, the lines go on into the current file.
//
// Write errors (a full disk, a vanished device) never stop the traffic: the
// line is dropped from the file and the first error after each LogOpen is
// reported through the warning sink; later ones are not, so a full disk does
// not raise a message per chunk. LogWrite is called with the document's lock
// held, so the warning sink must not block (the window's sink queues).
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
  static constexpr std::uintmax_t kRollOverSize = 131072;

  explicit CFileUtil(UserPrompt& prompt, WarningSink warn = WarnOnStandardError);
  ~CFileUtil() override;
  CFileUtil(const CFileUtil&) = delete;
  CFileUtil& operator=(const CFileUtil&) = delete;

  // Opens `path` for appending (created when missing) and writes the header
  // "Lintrova a.b.c.d logged on mm-dd-yyyy" and a blank line. On failure
  // shows "Access denied..." with the path (stop icon) and returns false.
  // An open log is closed first.
  bool LogOpen(const std::string& path);
  void LogWrite(std::string_view text) override;
  void LogClose();

  bool IsOpen() const;
  // Path 0 is the log file (the newest continuation file while logging);
  // 1 and 2 belong to the save functions.
  std::string Path(int index) const;
  void SetPath(int index, std::string path);

  // "<folder>/<name without extension>_<number>.log".
  static std::string ContinuationName(const std::string& logPath, int number);
  // The header line for the given date text ("mm-dd-yyyy").
  static std::string Header(const std::string& date);

 private:
  bool OpenFile(const std::string& path);
  void RollOver();
  void WriteAll(std::string_view text);
  void ReportWriteError(int error);

  UserPrompt& prompt_;
  WarningSink warn_;
  mutable std::mutex mutex_;
  // Guarded by mutex_.
  int fd_ = -1;
  std::uintmax_t size_ = 0;  // bytes in the open file, kept here to spare a stat per line
  int rollOver_ = 0;
  bool rollOverFailed_ = false;
  bool writeErrorReported_ = false;
  std::string basePath_;  // the path given to LogOpen
  std::array<std::string, 3> paths_;
};

}  // namespace lintrova
