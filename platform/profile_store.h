// The per-user profile: an INI-style file with one [section] per settings
// section and "key=value" lines; the install folder "Path" stands before the
// first section.
//
// The file is the user's: lines we do not understand (comments, garbage,
// a section written twice) are kept as they are when we rewrite it, and every
// write reaches the disk atomically (temporary file, then rename), so a failed
// write leaves the previous file whole. A file that exists but cannot be read
// is never overwritten during the run. Problems are reported through the
// warning sink (standard error by default); the store itself never throws.
//
// Thread-safe: every member takes the store's own lock.
#pragma once

#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace lintrova {

using WarningSink = std::function<void(const std::string&)>;

// Writes "lintrova: <text>" to standard error.
void WarnOnStandardError(const std::string& text);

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
  bool WriteProfileString(const std::string& section, const std::string& key,
                          const std::string& value);

  const std::filesystem::path& File() const { return file_; }

  // Between BeginBatch and EndBatch writes change the values at once but the
  // file is written only once, by EndBatch (false when that fails; the
  // values then stay as written for the rest of the run). Loading a session
  // stores dozens of values; one write keeps that fast. Batches nest.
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

  void Load();
  bool Save();
  std::vector<Line>::const_iterator Find(const std::string& section, const std::string& key) const;

  std::filesystem::path file_;
  WarningSink warn_;
  mutable std::mutex mutex_;
  std::vector<Line> lines_;  // guarded by mutex_
  bool readOnly_ = false;    // set when an existing file could not be read
  int batchDepth_ = 0;       // guarded by mutex_
  bool batchDirty_ = false;  // guarded by mutex_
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
