/*
 * Keeps a session's traffic records in segment files inside a locked per-session folder, so the
 * newest part, up to a size limit, can be saved later or after a crash. Append and AppendMarker
 * encode a record header and queue it with the stamp and data for the writer thread. On that
 * thread, WriteRecords counts the records, writes them and starts a new segment once the current
 * one is full, dropping the oldest segment when the total would pass the limit. Snapshot flushes
 * the writer and freezes the current segment lengths into a JournalSource whose cursors read the
 * records back. mutex_ guards segments_, dropped_ and error_, which both sides touch. The
 * left-over functions find folders of earlier runs whose lock is free, and describe, open or
 * remove them.
 */
#include "capture/session_journal.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>

namespace lintrova {
namespace {

// Segment header as SegmentHeader lays it out: 4-byte magic, 4-byte version 1, then the dropped
// byte count and the first and last wall times of the dropped range, 8 bytes each, little-endian:
// 4+4+8+8+8 = 32.
constexpr size_t kSegmentHeader = 32;
// Record header as RecordHeader lays it out: kind byte, flags byte, 2-byte stamp length, 4-byte
// data length, 8-byte wall time: 1+1+2+4+8 = 16.
constexpr size_t kRecordHeader = 16;
constexpr char kMagic[4] = {'L', 'T', 'J', '1'};
// Kinds are 0 for a command, 1 for a response and 2 for a marker; a reader takes any larger kind
// as the end of the segment.
constexpr std::uint8_t kMarkerKind = 2;
// Bit of the flags byte set from TrafficRecord::breakBefore and read back into it.
constexpr std::uint8_t kBreakBeforeFlag = 1;
// What the writer may hold queued before a producer waits for it.
constexpr size_t kQueueBound = size_t{16} << 20;
// How long the writer gathers records before it writes them: a trickle of
// a few hundred records a second wakes it about ten times a second instead
// of once or twice per record. It is also the most of the record a crash
// of the program can take with it (what was written is in the system's
// file cache, which outlives the program).
constexpr std::chrono::milliseconds kGatherFor{100};

// Wall-clock milliseconds since the epoch; they stamp each record header and the session folder's
// name.
std::int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// Appends the lowest `bytes` bytes of `value`, least significant first: 0x0102 with 2 bytes gives
// "\x02\x01".
void PutLe(std::string& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Inverse of PutLe; the cast to unsigned char keeps bytes above 0x7F from sign-extending into the
// higher bits.
std::uint64_t GetLe(const char* in, int bytes) {
  std::uint64_t value = 0;
  for (int i = 0; i < bytes; ++i) value |= std::uint64_t{static_cast<unsigned char>(in[i])} << (8 * i);
  return value;
}

// Same encoding, written into a fixed buffer in place, as RecordHeader needs.
void PutLe(char* out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// A record's header; its stamp (at most 0xFFFF bytes) and its data follow
// it in the file as they are, so they are queued without being joined.
struct RecordHeader {
  char bytes[kRecordHeader];
  // The stamp length must fit two bytes, which Push ensures by cutting the stamp to 0xFFFF first.
  RecordHeader(std::uint8_t kind, std::uint8_t flags, size_t timeStampLength, size_t dataLength, std::int64_t wallMs) {
    bytes[0] = static_cast<char>(kind);
    bytes[1] = static_cast<char>(flags);
    PutLe(bytes + 2, timeStampLength, 2);
    PutLe(bytes + 4, dataLength, 4);
    PutLe(bytes + 8, static_cast<std::uint64_t>(wallMs), 8);
  }
  std::string_view View() const { return {bytes, kRecordHeader}; }
};

// A dropped count of zero means nothing was left out; OpenLeftover then adds no left-out line.
std::string SegmentHeader(std::uint64_t droppedBytes, std::int64_t fromMs, std::int64_t toMs) {
  std::string out(kMagic, 4);
  PutLe(out, 1, 4);
  PutLe(out, droppedBytes, 8);
  PutLe(out, static_cast<std::uint64_t>(fromMs), 8);
  PutLe(out, static_cast<std::uint64_t>(toMs), 8);
  return out;
}

// Zero-padded to eight digits, so sorting names as strings, as OpenLeftover does, follows segment
// numbers: "00000009.seg" sorts before "00000010.seg".
std::string SegmentName(int number) {
  char name[32];
  std::snprintf(name, sizeof name, "%08d.seg", number);
  return name;
}

// "mm-dd-yyyy hh:mm:ss" in local time.
std::string LocalTime(std::int64_t ms) {
  const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
  std::tm local{};
  ::localtime_r(&seconds, &local);
  char text[64];
  std::strftime(text, sizeof text, "%m-%d-%Y %H:%M:%S", &local);
  return text;
}

// An open segment file shared by the snapshots that read it.
struct OpenFile {
  int fd = -1;
  // For a snapshot this is the segment's byte count when it was taken, so bytes the writer adds
  // later are not read; for a left-over segment it is the file size.
  std::uint64_t length = 0;  // the part that belongs to the snapshot
  ~OpenFile() {
    if (fd >= 0) ::close(fd);
  }
};
using OpenFiles = std::vector<std::shared_ptr<OpenFile>>;

// Reads the records of the snapshot's segments in order.
class JournalCursor final : public RecordCursor {
 public:
  // An empty `side` means records of both sides.
  JournalCursor(OpenFiles files, std::optional<Side> side) : files_(std::move(files)), side_(side) {}

  // Markers pass whatever side is asked for and come out as Command records with `marker` set;
  // records of the other side are skipped; nullptr once every segment is read.
  RecordPtr Next() override {
    for (;;) {
      std::uint8_t kind = 0, flags = 0;
      std::string timeStamp, data;
      if (!ReadRecord(kind, flags, timeStamp, data)) return nullptr;
      if (kind == kMarkerKind) {  // a connection event, kept on both sides
        TrafficRecord made{std::move(timeStamp), Side::Command, std::move(data), false};
        made.marker = true;
        return std::make_shared<const TrafficRecord>(std::move(made));
      }
      const Side side = kind == 0 ? Side::Command : Side::Response;
      if (side_ && *side_ != side) continue;
      return std::make_shared<const TrafficRecord>(
          TrafficRecord{std::move(timeStamp), side, std::move(data), (flags & kBreakBeforeFlag) != 0});
    }
  }

 private:
  // True when the current segment holds `wanted` more bytes from at_.
  bool Have(size_t wanted) {
    const OpenFile& file = *files_[file_];
    // Refills by first dropping the bytes before at_, then reading up to 1 MiB from offset_. With
    // 10 unread bytes and 16 wanted, one read usually suffices; a read that fails or returns
    // nothing ends the segment.
    while (buffer_.size() - at_ < wanted) {
      if (offset_ >= file.length) return false;
      buffer_.erase(0, at_);
      at_ = 0;
      const size_t chunk = static_cast<size_t>(std::min<std::uint64_t>(file.length - offset_, 1 << 20));
      const size_t old = buffer_.size();
      buffer_.resize(old + chunk);
      const ssize_t got = ::pread(file.fd, buffer_.data() + old, chunk, static_cast<off_t>(offset_));
      buffer_.resize(old + static_cast<size_t>(std::max<ssize_t>(got, 0)));
      if (got <= 0) return false;
      offset_ += static_cast<std::uint64_t>(got);
    }
    return true;
  }

  // The segment ends here (or a record was cut short by a crash or a full
  // disk): go on with the next one. A record never spans two segments.
  void NextFile() {
    // The new segment is read from just past its 32-byte header.
    ++file_;
    offset_ = kSegmentHeader;
    buffer_.clear();
    at_ = 0;
  }

  bool ReadRecord(std::uint8_t& kind, std::uint8_t& flags, std::string& timeStamp, std::string& data) {
    // False only when every segment is exhausted; a bad or short tail only moves on to the next
    // segment.
    while (file_ < files_.size()) {
      if (!Have(kRecordHeader)) {
        NextFile();
        continue;
      }
      const char* head = buffer_.data() + at_;
      kind = static_cast<std::uint8_t>(head[0]);
      flags = static_cast<std::uint8_t>(head[1]);
      const size_t tsLength = GetLe(head + 2, 2), dataLength = GetLe(head + 4, 4);
      // A kind above 2, data over 64 MiB or a body the segment cannot supply is taken as the
      // segment's end, so a damaged tail costs only the rest of that one segment.
      if (kind > kMarkerKind || dataLength > (size_t{64} << 20) || !Have(kRecordHeader + tsLength + dataLength)) {
        NextFile();
        continue;
      }
      const char* body = buffer_.data() + at_ + kRecordHeader;
      timeStamp.assign(body, tsLength);
      data.assign(body + tsLength, dataLength);
      at_ += kRecordHeader + tsLength + dataLength;
      return true;
    }
    return false;
  }

  OpenFiles files_;
  std::optional<Side> side_;
  size_t file_ = 0;
  std::uint64_t offset_ = kSegmentHeader;
  std::string buffer_;
  size_t at_ = 0;
};

class JournalSource final : public RecordSource {
 public:
  // The counts are zero for a left-over journal, whose records are not counted.
  JournalSource(OpenFiles files, std::string leftOut, size_t commands, size_t responses)
      : files_(std::move(files)), leftOut_(std::move(leftOut)), commands_(commands), responses_(responses) {}
  // Each cursor reads on its own and shares the open files with the source; a file stays open
  // while anything holds it.
  std::unique_ptr<RecordCursor> Open(std::optional<Side> side) const override {
    return std::make_unique<JournalCursor>(files_, side);
  }
  size_t Count(std::optional<Side> side) const override {
    if (!side) return commands_ + responses_;
    return *side == Side::Command ? commands_ : responses_;
  }
  std::string LeftOut() const override { return leftOut_; }

 private:
  OpenFiles files_;
  std::string leftOut_;
  size_t commands_, responses_;
};

std::string Reason(const std::string& what, int error) { return what + ": " + std::strerror(error); }

}  // namespace

std::string LeftOutLine(std::uint64_t bytes, std::int64_t fromMs, std::int64_t toMs) {
  return "--- " + std::to_string(bytes) + " bytes of traffic from " + LocalTime(fromMs) + " to " + LocalTime(toMs) +
         " are left out: the session journal keeps the newest part up to its size limit (\"SfJournalLimitMB\"); "
         "the log of the session holds them ---";
}

// XDG_CACHE_HOME is used only when it is an absolute path; otherwise HOME's .cache, and /tmp when
// HOME is unset or empty.
std::string SessionJournal::DefaultFolder() {
  const char* cache = std::getenv("XDG_CACHE_HOME");
  std::string base;
  if (cache != nullptr && cache[0] == '/') base = cache;
  else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0')
    base = std::string(home) + "/.cache";
  else base = "/tmp";
  return base + "/Quoril/Lintrova";
}

std::unique_ptr<SessionJournal> SessionJournal::Create(const std::string& folder, std::uint64_t limitBytes,
                                                       std::string* error) {
  std::error_code ec;
  // Errors here are ignored; a missing folder surfaces as the mkdir failure below.
  std::filesystem::create_directories(folder, ec);
  // "<pid>-<ms>.session": LeftoverJournals finds folders by the extension and StartedMs reads the
  // time after the dash.
  const std::string session = folder + "/" + std::to_string(::getpid()) + "-" + std::to_string(NowMs()) + ".session";
  if (::mkdir(session.c_str(), 0700) != 0) {
    if (error) *error = Reason("cannot make the session journal " + session, errno);
    return nullptr;
  }
  const int lock = ::open(session.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // The exclusive lock, held for the journal's lifetime, marks the folder as live;
  // LeftoverJournals passes over folders whose lock it cannot take. On failure the empty folder is
  // removed, so it is never offered as a leftover.
  if (lock < 0 || ::flock(lock, LOCK_EX | LOCK_NB) != 0) {
    if (error) *error = Reason("cannot lock the session journal " + session, errno);
    if (lock >= 0) ::close(lock);
    ::rmdir(session.c_str());
    return nullptr;
  }
  // A limit below 4096 bytes is raised to 4096.
  std::unique_ptr<SessionJournal> journal(new SessionJournal(session, lock, std::max<std::uint64_t>(limitBytes, 4096)));
  // The first segment is opened by the writer, the only code that touches fd_.
  journal->writer_.PushAction([j = journal.get()] { j->StartSegment(); });
  return journal;
}

SessionJournal::SessionJournal(std::string folder, int lockFd, std::uint64_t limit)
    : folder_(std::move(folder)),
      lockFd_(lockFd),
      limit_(limit),
      segmentLimit_(std::max<std::uint64_t>(limit / 4, 1024)),
      writer_(
          kQueueBound, LineWriterThread::WhenFull::Wait, [this](std::string_view text) { WriteRecords(text); }, true,
          {}, kGatherFor) {}

SessionJournal::~SessionJournal() {
  // The removal is queued behind any pending records and flushed, so the writer is done before the
  // folder goes; the lock is released last, so no finder takes the folder for a leftover in
  // between.
  writer_.PushAction([this] { RemoveSegments(); });
  writer_.Flush();
  ::rmdir(folder_.c_str());
  ::close(lockFd_);
}

void SessionJournal::Push(std::uint8_t kind, std::uint8_t flags, std::string_view timeStamp, std::string_view data) {
  // Cut so its length fits the header's two bytes.
  timeStamp = timeStamp.substr(0, 0xFFFF);
  const RecordHeader header(kind, flags, timeStamp.size(), data.size(), NowMs());
  // The wall time is taken here, when the record is pushed, not when it is written.
  writer_.Push({header.View(), timeStamp, data});
}

void SessionJournal::Append(const TrafficRecord& record) {
  Push(record.kind == Side::Command ? 0 : 1, record.breakBefore ? kBreakBeforeFlag : 0, record.timeStamp, record.data);
}

void SessionJournal::AppendMarker(std::string_view timeStamp, std::string_view text) {
  Push(kMarkerKind, 0, timeStamp, text);
}

void SessionJournal::Restart() {
  // Queued, so records pushed before it are written and then removed with the rest; clearing
  // dropped_ gives the new first segment a header with nothing left out.
  writer_.PushAction([this] {
    RemoveSegments();
    {
      std::lock_guard lock(mutex_);
      dropped_ = {};
    }
    StartSegment();
  });
}

std::string SessionJournal::Error() const {
  std::lock_guard lock(mutex_);
  return error_;
}

std::shared_ptr<const RecordSource> SessionJournal::Snapshot() {
  // Flushing first puts every record pushed so far into the segments and their counts.
  writer_.Flush();
  std::lock_guard lock(mutex_);
  OpenFiles files;
  size_t commands = 0, responses = 0;
  for (const Segment& segment : segments_) {
    auto file = std::make_shared<OpenFile>();
    file->fd = ::open(segment.path.c_str(), O_RDONLY | O_CLOEXEC);
    file->length = segment.bytes;
    // A segment that cannot be opened is left out together with its counts.
    if (file->fd < 0) continue;
    files.push_back(std::move(file));
    commands += segment.commands;
    responses += segment.responses;
  }
  const std::string leftOut =
      dropped_.bytes == 0 ? std::string() : LeftOutLine(dropped_.bytes, dropped_.fromMs, dropped_.toMs);
  return std::make_shared<JournalSource>(std::move(files), leftOut, commands, responses);
}

// ---- writer thread ----------------------------------------------------------

bool SessionJournal::StartSegment() {
  // On any failure below, fd_ stays -1, so WriteRecords writes nothing until a Restart opens a new
  // segment.
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  const std::string path = folder_ + "/" + SegmentName(nextSegment_++);
  // O_TRUNC empties a file that already has this name; O_APPEND keeps each write at the end.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) {
    Fail("cannot make the session journal file " + path, errno);
    return false;
  }
  Dropped dropped;
  {
    std::lock_guard lock(mutex_);
    dropped = dropped_;
  }
  // The header carries the dropped range known now, so a journal left by a crash still tells what
  // its oldest segment follows.
  const std::string header = SegmentHeader(dropped.bytes, dropped.fromMs, dropped.toMs);
  if (::write(fd, header.data(), header.size()) != static_cast<ssize_t>(header.size())) {
    Fail("cannot write the session journal file " + path, errno);
    ::close(fd);
    return false;
  }
  fd_ = fd;
  // Added under the mutex, so a Snapshot sees the new segment with only its header.
  std::lock_guard lock(mutex_);
  Segment segment;
  segment.path = path;
  segment.bytes = header.size();
  segments_.push_back(segment);
  return true;
}

// `records` holds whole encoded records (the queue joins whole texts only).
void SessionJournal::WriteRecords(std::string_view records) {
  if (fd_ < 0) return;
  {
    std::lock_guard lock(mutex_);
    // After a failure nothing more is written; only RemoveSegments clears error_.
    if (!error_.empty()) return;
  }
  // Checked before the batch is written, so a segment can exceed segmentLimit_ by one batch. With
  // a 64 MiB limit and 16 MiB segments totalling 52 MiB, 52 + 16 > 64 drops the oldest before the
  // next one starts.
  if (segments_.back().bytes >= segmentLimit_) {
    std::uint64_t total = 0;
    {
      std::lock_guard lock(mutex_);
      for (const Segment& s : segments_) total += s.bytes;
    }
    if (total + segmentLimit_ > limit_) DropOldest();
    if (!StartSegment()) return;
  }
  // The segment's figures, counted from the record headers.
  Segment add;
  // Walks the headers, relying on `records` holding only whole records.
  for (size_t at = 0; at + kRecordHeader <= records.size();) {
    const char* head = records.data() + at;
    const std::uint64_t dataLength = GetLe(head + 4, 4);
    const auto wallMs = static_cast<std::int64_t>(GetLe(head + 8, 8));
    switch (static_cast<std::uint8_t>(head[0])) {
      case 0:
        ++add.commands;
        add.dataBytes += dataLength;
        break;
      case 1:
        ++add.responses;
        add.dataBytes += dataLength;
        break;
      default: ++add.markers; break;
    }
    // A zero firstMs means "not yet set".
    if (add.firstMs == 0) add.firstMs = wallMs;
    add.lastMs = wallMs;
    at += kRecordHeader + GetLe(head + 2, 2) + dataLength;
  }
  std::string_view rest = records;
  while (!rest.empty()) {
    const ssize_t written = ::write(fd_, rest.data(), rest.size());
    // Interrupted writes are retried and short writes continue with the rest; a write of zero
    // bytes is reported as ENOSPC.
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      Fail("cannot write the session journal file " + segments_.back().path, written < 0 ? errno : ENOSPC);
      // What was written of a record is cut off, so the reading stops cleanly.
      return;
    }
    rest.remove_prefix(static_cast<size_t>(written));
  }
  // The byte count grows only after the whole batch is written, so after a failed write a snapshot
  // reads no further than the last complete batch.
  std::lock_guard lock(mutex_);
  Segment& segment = segments_.back();
  segment.bytes += records.size();
  segment.dataBytes += add.dataBytes;
  if (segment.firstMs == 0) segment.firstMs = add.firstMs;
  if (add.lastMs != 0) segment.lastMs = add.lastMs;
  segment.commands += add.commands;
  segment.responses += add.responses;
  segment.markers += add.markers;
}

// Drops the oldest segment and notes what it held in the next one's header,
// so a save of a journal left by a crash can say it too.
void SessionJournal::DropOldest() {
  std::lock_guard lock(mutex_);
  // The current segment is never dropped.
  if (segments_.size() < 2) return;
  const Segment oldest = segments_.front();
  segments_.erase(segments_.begin());
  ::unlink(oldest.path.c_str());
  // fromMs is set at the first drop and toMs moves forward: dropping segments spanning 10:00–10:05
  // and then 10:05–10:10 gives 10:00 to 10:10, with both segments' data bytes summed.
  if (dropped_.bytes == 0 || dropped_.fromMs == 0) dropped_.fromMs = oldest.firstMs;
  dropped_.bytes += oldest.dataBytes;
  if (oldest.lastMs != 0) dropped_.toMs = oldest.lastMs;
  const std::string header = SegmentHeader(dropped_.bytes, dropped_.fromMs, dropped_.toMs);
  // Opened without O_APPEND because on Linux pwrite to an O_APPEND file appends instead of writing
  // at offset 0.
  const int fd = ::open(segments_.front().path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return;
  // error_ is set directly because the mutex is already held here and Fail would lock it again.
  if (::pwrite(fd, header.data(), header.size(), 0) != static_cast<ssize_t>(header.size()))
    error_ = Reason("cannot update the session journal file " + segments_.front().path, errno);
  ::close(fd);
}

void SessionJournal::RemoveSegments() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  std::lock_guard lock(mutex_);
  for (const Segment& segment : segments_) ::unlink(segment.path.c_str());
  segments_.clear();
  // Clearing the error lets writing resume after a Restart.
  error_.clear();
}

void SessionJournal::Fail(const std::string& what, int error) {
  std::lock_guard lock(mutex_);
  // Only the first error is kept.
  if (error_.empty()) error_ = Reason(what, error);
}

// ---- journals left by earlier runs ------------------------------------------

namespace {

// Ten seconds.
constexpr std::int64_t kYoungFolderMs = 10'000;

// From the folder's name, "<pid>-<start ms>".
std::int64_t StartedMs(const std::string& sessionFolder) {
  // stem drops ".session"; a name without a dash gives 0, and atoll gives 0 when no digits follow
  // it.
  const std::string name = std::filesystem::path(sessionFolder).stem().string();
  const size_t dash = name.find('-');
  return dash == std::string::npos ? 0LL : std::atoll(name.c_str() + dash + 1);
}

bool HoldsNoRecord(const std::string& sessionFolder) {
  // A folder that cannot be listed gives no source, so it counts as holding records and is kept.
  const auto source = SessionJournal::OpenLeftover(sessionFolder, nullptr);
  // A left-over source knows no counts: reading its first record tells.
  return source && source->LeftOut().empty() && source->Open(std::nullopt)->Next() == nullptr;
}

}  // namespace

std::vector<std::string> SessionJournal::LeftoverJournals(const std::string& folder) {
  std::vector<std::string> found;
  std::error_code ec;
  // An error while listing ends the loop and returns what was found so far.
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    if (entry.path().extension() != ".session" || !entry.is_directory(ec)) continue;
    const std::string path = entry.path().string();
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) continue;
    // A free lock means no live session holds the folder; a held one is skipped entirely.
    const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    // A session that ended before it recorded anything lost nothing: its
    // folder goes (under the lock, so no other finder reads it meanwhile)
    // rather than being offered at every start. A folder made in the last
    // seconds may belong to a session between making it and locking it: it
    // is left alone.
    if (free && HoldsNoRecord(path)) {
      // A folder younger than kYoungFolderMs is left in place but not offered.
      if (NowMs() - StartedMs(path) > kYoungFolderMs) RemoveFolder(path, nullptr);
    } else if (free) {
      found.push_back(path);
    }
    ::close(fd);
  }
  // "<pid>-<start ms>": oldest first by the start time.
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return StartedMs(a) < StartedMs(b); });
  return found;
}

// Segment files are sorted by name, which is their number order; each is read to its full size,
// since no writer is appending, and files without the magic or that cannot be read are skipped.
std::shared_ptr<const RecordSource> SessionJournal::OpenLeftover(const std::string& sessionFolder, std::string* error) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(sessionFolder, ec))
    if (entry.path().extension() == ".seg") names.push_back(entry.path().string());
  if (ec) {
    if (error) *error = "cannot read the session journal " + sessionFolder + ": " + ec.message();
    return nullptr;
  }
  std::sort(names.begin(), names.end());
  OpenFiles files;
  std::string leftOut;
  for (const std::string& name : names) {
    auto file = std::make_shared<OpenFile>();
    file->fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info {};
    if (file->fd < 0 || ::fstat(file->fd, &info) != 0) continue;
    file->length = static_cast<std::uint64_t>(info.st_size);
    char header[kSegmentHeader];
    if (::pread(file->fd, header, sizeof header, 0) != static_cast<ssize_t>(sizeof header) ||
        std::memcmp(header, kMagic, 4) != 0)
      continue;
    // The left-out range comes only from the first valid segment, the oldest, whose header
    // DropOldest rewrote last.
    if (files.empty() && GetLe(header + 8, 8) > 0)
      leftOut = LeftOutLine(GetLe(header + 8, 8), static_cast<std::int64_t>(GetLe(header + 16, 8)),
                            static_cast<std::int64_t>(GetLe(header + 24, 8)));
    files.push_back(std::move(file));
  }
  return std::make_shared<JournalSource>(std::move(files), leftOut, 0, 0);
}

// True when removal succeeds; `error` is optional.
bool SessionJournal::RemoveFolder(const std::string& sessionFolder, std::string* error) {
  std::error_code ec;
  std::filesystem::remove_all(sessionFolder, ec);
  if (ec && error) *error = "cannot remove " + sessionFolder + ": " + ec.message();
  return !ec;
}

SessionJournal::LeftoverInfo SessionJournal::DescribeLeftover(const std::string& sessionFolder) {
  LeftoverInfo info;
  info.folder = sessionFolder;
  // The start time comes from the folder name; `bytes` sums the segment file sizes, headers
  // included; lastWrittenMs is the newest modification time.
  info.startedMs = StartedMs(sessionFolder);
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(sessionFolder, ec)) {
    if (entry.path().extension() != ".seg") continue;
    struct stat st {};
    if (::stat(entry.path().c_str(), &st) != 0) continue;
    info.bytes += static_cast<std::uint64_t>(st.st_size);
    const std::int64_t ms = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1'000'000;
    info.lastWrittenMs = std::max(info.lastWrittenMs, ms);
  }
  return info;
}

namespace {

enum class Shown { DateAndTime, Date, Time };

std::string LocalTime(std::int64_t ms, Shown shown) {
  const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
  std::tm local{};
  ::localtime_r(&seconds, &local);
  char text[64];
  const size_t n = shown == Shown::Date   ? std::strftime(text, sizeof text, "%Y-%m-%d", &local)
                   : shown == Shown::Time ? std::strftime(text, sizeof text, "%H:%M:%S", &local)
                                          : std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  // strftime returns 0 when the text does not fit, which gives an empty string.
  return n > 0 ? std::string(text, n) : std::string();
}

std::string Size(std::uint64_t bytes) {
  char text[32];
  // Sizes of 1024 and up are divided by binary units: 1536 bytes gives "1.5 KB".
  if (bytes < 1024) return std::to_string(bytes) + " bytes";
  if (bytes < (std::uint64_t{1} << 20))
    std::snprintf(text, sizeof text, "%.1f KB", static_cast<double>(bytes) / 1024.0);
  else if (bytes < (std::uint64_t{1} << 30))
    std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / (1024.0 * 1024.0));
  else std::snprintf(text, sizeof text, "%.2f GB", static_cast<double>(bytes) / (1024.0 * 1024.0 * 1024.0));
  return text;
}

}  // namespace

std::string LeftoverOfferText(const SessionJournal::LeftoverInfo& info) {
  std::string when = "of an unknown time";
  if (info.startedMs > 0) {
    when = "from " + LocalTime(info.startedMs, Shown::DateAndTime);
    // The end is shown only when it is not before the start; on the same local date only its clock
    // time follows "to".
    if (info.lastWrittenMs >= info.startedMs) {
      const bool sameDay = LocalTime(info.startedMs, Shown::Date) == LocalTime(info.lastWrittenMs, Shown::Date);
      when += " to " + LocalTime(info.lastWrittenMs, sameDay ? Shown::Time : Shown::DateAndTime);
    }
  }
  return "An earlier Lintrova session ended abruptly and left the record of its traffic:\n\n"
         "Session " +
         when + ", " + Size(info.bytes) + "\n(" + info.folder +
         ")\n\n"
         "Save As... writes it to a file (text or HTML), Discard deletes it, "
         "Later keeps it and asks again at the next start.";
}

}  // namespace lintrova
