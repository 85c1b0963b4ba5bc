// The per-user profile: an INI-style file with one [section] per settings
// section and "key=value" lines; the install folder "Path" stands before the
// first section.
//
// The file is the user's: lines we do not understand (comments, garbage,
// a section written twice, a leading UTF-8 byte-order mark) are kept as they
// are when we rewrite it, and every write reaches the disk atomically
// (temporary file, then rename), so a failed write leaves the previous file
// whole. A profile that is a symbolic link is written through to the file it
// names. A file that exists but cannot be read, or that holds a line longer
// than kMaxProfileLine bytes, is never overwritten during the run. Problems
// are reported through the warning sink (standard error by default); the
// store itself never throws.
//
// Several copies of the program share one file. A write therefore merges:
// under a lock on the file's folder it reads the file again, changes only the
// one value and keeps everything else another copy stored meanwhile. A value
// this copy read and writes back unchanged does not undo another copy's
// newer value.
//
// Thread-safe: every member takes the store's own lock.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace lintrova {

using WarningSink = std::function<void(const std::string&)>;

// Writes "lintrova: <text>" to standard error.
void WarnOnStandardError(const std::string& text);

// The longest line the profile may hold; a longer one makes the file
// read-only for the run (it cannot be the program's own).
inline constexpr size_t kMaxProfileLine = 64 * 1024;
// The largest profile file read at all.
inline constexpr std::uintmax_t kMaxProfileSize = 16 * 1024 * 1024;

class ProfileStore {
 public:
  // Loads `file` at once; a missing file is an empty profile.
  explicit ProfileStore(std::filesystem::path file, WarningSink warn = WarnOnStandardError);

  // $LINTROVA_PROFILE when set, else $XDG_CONFIG_HOME/Quoril/Lintrova.conf
  // (~/.config/Quoril/Lintrova.conf).
  static std::filesystem::path DefaultPath();

  // The section "" holds the values before the first section header.
  std::optional<std::string> Read(const std::string& section, const std::string& key) const;
  // Creates the section and the value when missing. False when the file
  // could not be written (the warning sink has been told why).
  bool Write(const std::string& section, const std::string& key, const std::string& value);

  // The profile access of the application object. A value that is absent,
  // or an integer value that is not a number, yields the default; nothing is
  // written back by a read.
  int GetProfileInt(const std::string& section, const std::string& key, int defaultValue) const;
  std::string GetProfileString(const std::string& section, const std::string& key,
                               const std::string& defaultValue) const;
  bool WriteProfileInt(const std::string& section, const std::string& key, int value);
  bool WriteProfileString(const std::string& section, const std::string& key, const std::string& value);

  const std::filesystem::path& File() const { return file_; }

  // From now on writes change only the values in memory, never the file (a
  // dry run that must leave everything as it was).
  void KeepChangesInMemory();

  // Reports a problem with the profile's content through the warning sink.
  void Warn(const std::string& text) const { warn_(text); }

  // Values that depend on each other (the recent-file list and the last
  // session) are read and written in one step: under the folder lock `edit`
  // reads the file as it is now (Read) and sets values (Write), and all of
  // them reach the file in one write, so another copy's write never lands
  // between the read and the write. False when the file could not be written.
  class Edit {
   public:
    virtual std::optional<std::string> Read(const std::string& section, const std::string& key) const = 0;
    virtual void Write(const std::string& section, const std::string& key, const std::string& value) = 0;

   protected:
    ~Edit() = default;
  };
  bool Update(const std::function<void(Edit&)>& edit);

  // Between BeginBatch and EndBatch writes change the values at once but the
  // file is merged and written only once, by EndBatch (false when that fails;
  // the values then stay as written for the rest of the run). Loading a
  // session stores dozens of values; one write keeps that fast. Batches nest.
  void BeginBatch();
  bool EndBatch();

 private:
  struct Line {
    enum class Kind { Section, Entry, Other } kind = Kind::Other;
    std::string section;  // the section this line belongs to
    std::string key;      // Entry only
    std::string value;    // Entry only, unescaped
    std::string raw;      // the line as it stands in the file
  };

  enum class ReadOutcome { Missing, Read, Refused };
  // Reads the file into `lines`; `lineWarnings` gets the lines that are kept
  // but not understood, `refusal` why the file must not be rewritten.
  ReadOutcome ReadFile(std::vector<Line>& lines, std::vector<std::string>& lineWarnings, std::string& refusal) const;
  void Load();
  struct Change {
    std::string section, key, value;
  };
  // Under the folder lock: reads the file again, applies `changes` to it
  // (keeping another copy's newer values) and writes it once.
  bool MergeAndSave(const std::vector<Change>& changes, const std::function<void(Edit&)>* edit = nullptr);
  class LinesEdit;
  bool Save(const std::vector<Line>& lines);
  static std::optional<std::string> ValueIn(const std::vector<Line>& lines, const std::string& section,
                                            const std::string& key);
  static void Apply(std::vector<Line>& lines, const std::string& section, const std::string& key,
                    const std::string& value);
  std::optional<std::string> ReadAndRemember(const std::string& section, const std::string& key,
                                             const std::optional<std::string>& defaultText) const;

  std::filesystem::path file_;
  WarningSink warn_;
  mutable std::mutex mutex_;
  std::vector<Line> lines_;  // guarded by mutex_: the file as this copy last saw it
  // For each value this copy's readers asked for (keyed by lower-case section
  // and key): what the file held then, and what the reader was given (the
  // value or the default). A write of the value given, over a file value that
  // changed since, is another copy's newer value and is kept. Guarded by mutex_.
  struct Seen {
    std::optional<std::string> inFile;
    std::optional<std::string> given;
  };
  mutable std::map<std::string, Seen> seen_;
  bool readOnly_ = false;        // set when an existing file could not be read
  bool memoryOnly_ = false;      // KeepChangesInMemory()
  int batchDepth_ = 0;           // guarded by mutex_
  std::vector<Change> pending_;  // a batch's writes, in order; guarded by mutex_
};

// Holds a batch open for its lifetime.
class ProfileBatch {
 public:
  explicit ProfileBatch(ProfileStore& store) : store_(store) { store_.BeginBatch(); }
  ~ProfileBatch() { store_.EndBatch(); }
  ProfileBatch(const ProfileBatch&) = delete;
  ProfileBatch& operator=(const ProfileBatch&) = delete;

 private:
  ProfileStore& store_;
};

// The value syntax of the profile file, exposed for tests: plain text up to
// the end of the line, or a double-quoted text with backslash escapes when the
// value has blanks at either end, control characters or a leading quote.
std::string EncodeProfileValue(const std::string& value);
std::optional<std::string> DecodeProfileValue(const std::string& text);

}  // namespace lintrova
