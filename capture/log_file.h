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
// The file is written by a writer thread of its own (line_writer_thread.h):
// LogWrite only queues the line, so a slow medium never holds the document's
// lock, the readers or the window. LogOpen opens the file at once (so that
// a failure is returned at once) and hands it to the writer thread; LogClose
// hands over the close; the lines queued before either go to the file that
// was open when they were written. When the queue's bound is reached, lines
// are left out of the log, and once there is room again the log says in a
// line of its own how many bytes were lost and from when (the session
// journal keeps them for a save); the warning sink is told the same, once.
//
// The sinks take the one error value of file operations: the log's path
// (the continuation file for a failed roll-over), the system's error number
// and what was being done ("write", "open", "roll over to"), with the text
// for the user in `text`. A report that stops logging has the Error
// severity; the others are warnings and notes.
//
// Write errors (a full disk, a vanished device) never stall the traffic: the
// first one stops logging (the file is closed, so the log does not go on
// with holes) and is reported once through the warning sink and the stop
// sink, from the writer thread; the sinks must not block (the window's
// sinks queue). Failed() tells afterwards that the log stopped early.
//
// Thread-safe: the document, the command entry path and the script runner
// all write; `mutex_` guards the fields marked so, and the file itself
// belongs to the writer thread.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "capture/line_writer_thread.h"
#include "platform/profile_store.h"
#include "platform/system_error.h"
#include "traffic/log_writer.h"

namespace lintrova {

using LogErrorSink = std::function<void(const SystemError&)>;
// Prints the error's Message() on standard error ("lintrova: ...").
void LogErrorOnStandardError(const SystemError& error);

class CFileUtil final : public LogWriter {
 public:
  // The roll-over size unless SetRollOverSize changes it: large enough that a
  // day of busy logging makes a handful of files, not thousands.
  static constexpr std::uintmax_t kDefaultRollOverSize = std::uintmax_t{64} << 20;

  explicit CFileUtil(LogErrorSink warn = LogErrorOnStandardError);
  ~CFileUtil() override;
  CFileUtil(const CFileUtil&) = delete;
  CFileUtil& operator=(const CFileUtil&) = delete;

  // Opens `path` for appending (created when missing) and writes the header
  // "Lintrova a.b.c.d logged on mm-dd-yyyy" and a blank line; `appending`
  // (the dialog's "Append to existing file") puts a line feed between old
  // content and the new header. On failure returns the error, with the
  // text "Access denied..." naming the path and the system's reason, for
  // the caller to show. An open log is closed first.
  std::optional<SystemError> LogOpen(const std::string& path, bool appending = false);
  void LogWrite(std::string_view text) override;
  void LogClose();

  // Takes effect at the next line; 0 is taken as 1 byte.
  void SetRollOverSize(std::uintmax_t bytes);
  std::uintmax_t RollOverSize() const;
  // Told once, with the reason, when a write error has stopped logging.
  // Called with the document's lock held: must not block.
  void SetStopSink(LogErrorSink stopped);

  // Logging is on: opened and neither closed nor stopped by an error.
  bool IsOpen() const;
  // True once a write error (or a deleted file that could not be made again)
  // stopped logging since the last LogOpen.
  bool Failed() const;
  // Waits until every line written so far is in the file (tests, and the
  // end of a console session).
  void Flush();
  // Bytes queued for the file and not yet written.
  size_t Backlog() const;
  // The queue's bound; before the first LogWrite (tests).
  static constexpr size_t kDefaultQueueBound = size_t{8} << 20;
  CFileUtil(LogErrorSink warn, size_t queueBound);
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
  // Writer thread.
  bool OpenFile(const std::string& path, bool mustBeNew = false);
  void AdoptFile(int fd, const std::string& path, bool appending);
  void CloseFile();
  void AddLine(std::string_view text);
  void WritePending();
  void RollOver();
  void RestartIfDeleted();
  void WriteAll(std::string_view text);
  void StopOnWriteError(int error);
  void Stopped(const SystemError& error);
  // Caller side, mutex_ held.
  void NoteLossIfAny();

  LogErrorSink warn_;
  mutable std::mutex mutex_;
  // Guarded by mutex_.
  LogErrorSink stopped_;
  bool open_ = false;
  bool failed_ = false;
  std::array<std::string, 3> paths_;
  std::uintmax_t lostBytes_ = 0;  // left out since lostFrom_, not yet told
  std::string lostFrom_;
  std::atomic<std::uintmax_t> rollOverSize_{kDefaultRollOverSize};
  // Writer thread only.
  int fd_ = -1;
  std::uintmax_t size_ = 0;  // bytes in the open file
  int rollOver_ = 0;
  bool rollOverFailed_ = false;
  std::string basePath_;  // the path given to LogOpen
  std::string current_;   // the file written (a continuation file after a roll-over)
  std::string pending_;   // lines gathered for one write
  // Last: its thread starts when everything above exists.
  LineWriterThread writer_;
};

}  // namespace lintrova
