// The session journal: every record of the session (commands, responses,
// connection markers) also goes into an append-only file in the user's cache
// folder ($XDG_CACHE_HOME/Quoril/Lintrova/, ~/.cache/... by default), so that
// a save holds the whole session since it began or since Clear All, while
// the document's record lists keep their small bounds for the panes.
//
// Writing: the document hands each record over under its lock; it is
// encoded and queued for a writer thread of the journal's own
// (line_writer_thread.h), which waits for room rather than lose a record,
// so memory stays bounded however long the session runs. The writer
// gathers records for up to 100 ms (or until 64 KB wait, or a save asks)
// and writes them in one go; so a program that crashes or is killed loses
// from its journal at most the records of its last 100 ms (while the disk
// keeps up).
//
// Layout: one folder per session, "<pid>-<start ms>.session", holding
// numbered segment files. A segment is closed at a quarter of the size limit
// (the "SfJournalLimitMB" setting, 2048 MB by default); when the segments
// together pass the limit, the oldest is deleted, and the next segment's
// header says how many bytes of traffic were dropped and from when to when,
// so a save can say what it leaves out.
//
// Each segment starts with a 32-byte header ("LTJ1", version, bytes
// dropped before it, first and last wall-clock milliseconds of the dropped
// part); each record is a 16-byte header (kind: 0 command, 1 response,
// 2 marker; flags: 1 a break before it; time stamp length; data length;
// wall-clock milliseconds), the time stamp text and the data. A record cut
// short by a crash ends the reading there.
//
// Life: the folder is locked (flock) while its session runs and removed
// when the journal is destroyed; a folder whose lock can be taken was left
// by a run that ended abruptly, and LeftoverJournals() finds it so that the
// next start can offer it for saving (OpenLeftover()).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "capture/line_writer_thread.h"
#include "capture/record_source.h"
#include "traffic/record_journal.h"

namespace lintrova {

class SessionJournal final : public RecordJournal {
 public:
  static constexpr std::uint64_t kDefaultLimit = std::uint64_t{2048} << 20;

  // "$XDG_CACHE_HOME/Quoril/Lintrova" (or "$HOME/.cache/Quoril/Lintrova").
  static std::string DefaultFolder();
  // Creates the session's folder under `folder` (made when missing). nullptr
  // and `error` set (the folder and the system's reason) when it cannot.
  static std::unique_ptr<SessionJournal> Create(const std::string& folder, std::uint64_t limitBytes,
                                                std::string* error);
  // Writes what is queued and removes the session's folder.
  ~SessionJournal() override;

  void Append(const TrafficRecord& record) override;
  void AppendMarker(std::string_view timeStamp, std::string_view text) override;
  void Restart() override;

  // The record as it is now, for a save: waits until what was handed over
  // is written, then fixes the segments and their lengths. The source stays
  // readable while the journal goes on (it holds its files open).
  std::shared_ptr<const RecordSource> Snapshot();
  const std::string& Folder() const { return folder_; }
  // Set when the journal could not be written (a full cache disk); saves
  // then hold what was written before.
  std::string Error() const;

  // Folders left by sessions that ended without removing them (their lock is
  // free), oldest first.
  static std::vector<std::string> LeftoverJournals(const std::string& folder);
  // A left-over journal for a save; nullptr and `error` set when it cannot
  // be read.
  static std::shared_ptr<const RecordSource> OpenLeftover(const std::string& sessionFolder, std::string* error);
  // Removes a session folder (after its journal was saved).
  static bool RemoveFolder(const std::string& sessionFolder, std::string* error);
  // When a left-over journal's session ran and how big it is, for the offer
  // to save it.
  struct LeftoverInfo {
    std::string folder;
    std::int64_t startedMs = 0;      // from the folder's name
    std::int64_t lastWrittenMs = 0;  // the newest segment's modification time
    std::uint64_t bytes = 0;         // the segments' sizes together
  };
  static LeftoverInfo DescribeLeftover(const std::string& sessionFolder);

 private:
  struct Segment {
    std::string path;
    std::uint64_t bytes = 0;      // file size
    std::uint64_t dataBytes = 0;  // traffic bytes in its records
    std::int64_t firstMs = 0, lastMs = 0;
    size_t commands = 0, responses = 0, markers = 0;
  };
  struct Dropped {
    std::uint64_t bytes = 0;
    std::int64_t fromMs = 0, toMs = 0;
  };

  SessionJournal(std::string folder, int lockFd, std::uint64_t limit);
  // Queues one record: a header, the stamp and the data, copied once.
  void Push(std::uint8_t kind, std::uint8_t flags, std::string_view timeStamp, std::string_view data);
  // Writer thread.
  void WriteRecords(std::string_view records);
  bool StartSegment();
  void DropOldest();
  void RemoveSegments();
  void Fail(const std::string& what, int error);

  const std::string folder_;
  const int lockFd_;
  const std::uint64_t limit_;
  const std::uint64_t segmentLimit_;
  mutable std::mutex mutex_;
  // Guarded by mutex_ (written by the writer thread, read by Snapshot).
  std::vector<Segment> segments_;
  Dropped dropped_;
  std::string error_;
  // Writer thread only.
  int fd_ = -1;
  int nextSegment_ = 1;
  // Last: its thread starts when everything above exists.
  LineWriterThread writer_;
};

// The line a save starts with when the oldest part was dropped.
std::string LeftOutLine(std::uint64_t bytes, std::int64_t fromMs, std::int64_t toMs);
// The offer's text for a left-over journal: when its session ran (local
// time) and how big its record is.
std::string LeftoverOfferText(const SessionJournal::LeftoverInfo& info);

}  // namespace lintrova
