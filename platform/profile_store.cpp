/*
 * Keeps the program's INI-style profile as a list of lines that hold their raw text and, for
 * key=value lines, the decoded section, key and value, so a save rewrites the file without losing
 * comments, layout or lines it could not read. Reads answer from lines_ in memory, and each read
 * records in seen_ what the file held and what the caller was given. A write normally merges at
 * once: under a lock on the profile's folder the file is read again, a change is dropped where
 * another copy changed that key and this copy's value is unchanged, and the result is saved and
 * adopted as lines_. Batches queue changes until the outermost EndBatch, memory-only mode never
 * touches the file, and a file that could not be read makes Write and Update fail. One mutex
 * guards this state.
 */
#include "platform/profile_store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "platform/atomic_file.h"
#include "platform/text_compare.h"

namespace lintrova {
namespace {

// Strips spaces, tabs and carriage returns from both ends; an all-blank string gives an empty one,
// so lines of a CRLF file lose their trailing return here.
std::string Trim(const std::string& s) {
  const auto first = s.find_first_not_of(" \t\r");
  if (first == std::string::npos) return {};
  const auto last = s.find_last_not_of(" \t\r");
  return s.substr(first, last - first + 1);
}

// Quotes only what reading back would otherwise change: leading or trailing blanks that Trim
// removes, a leading quote that decoding would take as an opening quote, and control bytes such as
// a newline that would split the line; an empty value stays bare.
bool NeedsQuotes(const std::string& value) {
  if (value.empty()) return false;
  if (value.front() == ' ' || value.front() == '\t' || value.front() == '"') return true;
  if (value.back() == ' ' || value.back() == '\t') return true;
  return std::any_of(value.begin(), value.end(), [](unsigned char c) { return c < 0x20 || c == 0x7F; });
}

// Skips one leading plus, which from_chars rejects, and requires the whole trimmed text to be the
// number: " 42 " gives 42, while "42x" or a value outside int gives nullopt.
std::optional<int> ParseInt(const std::string& text) {
  const std::string t = Trim(text);
  if (t.empty()) return std::nullopt;
  const char* begin = t.data();
  if (*begin == '+') ++begin;
  int value = 0;
  auto [end, ec] = std::from_chars(begin, t.data() + t.size(), value);
  if (ec != std::errc{} || end != t.data() + t.size()) return std::nullopt;
  return value;
}

std::string ErrnoText(int error) { return std::strerror(error); }

}  // namespace

// The default warning sink: one line on standard error, prefixed with the program's name.
void WarnOnStandardError(const std::string& text) { std::cerr << "lintrova: " << text << '\n'; }

// A value that needs no quotes is written as it stands; otherwise it is wrapped in quotes with
// backslash escapes, so a tab becomes \t and the byte 0x01 becomes \x01.
std::string EncodeProfileValue(const std::string& value) {
  if (!NeedsQuotes(value)) return value;
  std::string out = "\"";
  for (unsigned char c : value) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20 || c == 0x7F) {
          char buf[5];
          // The four characters of \xHH and the terminator fill the five bytes exactly.
          std::snprintf(buf, sizeof buf, "\\x%02X", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

// Undoes EncodeProfileValue: unquoted text comes back trimmed, keeping inner blanks but losing
// outer ones; quoted text must end in a quote and use only the escapes the encoder writes,
// otherwise nullopt and the caller reports the line.
std::optional<std::string> DecodeProfileValue(const std::string& text) {
  const std::string t = Trim(text);
  if (t.empty() || t.front() != '"') return t;
  if (t.size() < 2 || t.back() != '"') return std::nullopt;
  std::string out;
  for (size_t i = 1; i + 1 < t.size(); ++i) {
    if (t[i] != '\\') {
      out += t[i];
      continue;
    }
    if (i + 2 >= t.size()) return std::nullopt;  // a backslash before the closing quote
    const char e = t[++i];
    switch (e) {
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      case '"': out += '"'; break;
      case '\\': out += '\\'; break;
      case 'x': {
        // Two hex digits must come before the closing quote: for the six characters "\x41" in
        // quotes, i is 2 at the x, 2+3 < 6 holds, and the byte 0x41 is added.
        if (i + 3 >= t.size() || !std::isxdigit(static_cast<unsigned char>(t[i + 1])) ||
            !std::isxdigit(static_cast<unsigned char>(t[i + 2])))
          return std::nullopt;
        out += static_cast<char>(std::stoi(t.substr(i + 1, 2), nullptr, 16));
        i += 2;
        break;
      }
      default: return std::nullopt;
    }
  }
  return out;
}

// A null warning sink falls back to standard error; the file is read here, so a refused read has
// already made the store read-only before any other call.
ProfileStore::ProfileStore(std::filesystem::path file, WarningSink warn)
    : file_(std::move(file)), warn_(warn ? std::move(warn) : WarningSink(WarnOnStandardError)) {
  Load();
}

// LINTROVA_PROFILE, when set and not empty, names the file itself; otherwise the file lies under
// XDG_CONFIG_HOME, then HOME/.config, then the working folder.
std::filesystem::path ProfileStore::DefaultPath() {
  if (const char* named = std::getenv("LINTROVA_PROFILE"); named && *named) return named;
  std::filesystem::path base;
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) {
    base = xdg;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    base = std::filesystem::path(home) / ".config";
  } else {
    base = ".";
  }
  return base / "Quoril" / "Lintrova.conf";
}

// After this call Write and Update change only lines_ and seen_; they no longer merge into the
// file.
void ProfileStore::KeepChangesInMemory() {
  std::lock_guard lock(mutex_);
  memoryOnly_ = true;
}

namespace {

// The UTF-8 byte order mark that the first line may begin with; it is removed from the parsed text
// but kept in the raw text.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

enum class LineRead { Line, TooLong, End, Error };

// One line without its newline, at most kMaxProfileLine bytes; a longer line
// is skipped to its end without being kept in memory.
LineRead ReadBoundedLine(std::FILE* in, std::string& line) {
  line.clear();
  bool any = false;
  bool tooLong = false;
  for (;;) {
    const int c = std::getc(in);
    if (c == EOF) {
      if (std::ferror(in)) return LineRead::Error;
      // End is returned only when no byte was read, so a last line without a newline still comes
      // back as a Line.
      if (!any) return LineRead::End;
      break;
    }
    any = true;
    if (c == '\n') break;
    // Bytes past the limit are still read up to the newline, so the next call starts on the next
    // line, while the whole line counts as TooLong.
    if (line.size() >= kMaxProfileLine) {
      tooLong = true;
      continue;
    }
    line += static_cast<char>(c);
  }
  return tooLong ? LineRead::TooLong : LineRead::Line;
}

// An exclusive lock on the profile's folder for the time of one write, so
// that two copies of the program do not merge over each other. Waits a few
// seconds at most: a copy that hangs must not hang this one.
class FolderLock {
 public:
  explicit FolderLock(const std::filesystem::path& folder) {
    // An empty folder means the working folder.
    fd_ = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) {
      error_ = std::strerror(errno);
      return;
    }
    // 250 tries 20 ms apart limit the wait to about five seconds; EWOULDBLOCK means another holder
    // and EINTR a signal, and both are tried again, while any other error ends the tries at once.
    for (int attempt = 0; attempt < 250; ++attempt) {
      if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
        locked_ = true;
        return;
      }
      if (errno != EWOULDBLOCK && errno != EINTR) break;
      ::usleep(20'000);
    }
    error_ = errno == EWOULDBLOCK ? "another program holds the profile's lock" : std::strerror(errno);
  }
  ~FolderLock() {
    if (fd_ >= 0) ::close(fd_);  // closing releases the lock
  }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  bool Locked() const { return locked_; }
  const std::string& Error() const { return error_; }

 private:
  int fd_ = -1;
  bool locked_ = false;
  std::string error_;
};

// Folded to lower case to match the case-insensitive comparison of sections and keys; the newline
// keeps section "a" with key "bc" apart from section "ab" with key "c".
std::string SeenKey(const std::string& section, const std::string& key) {
  std::string out = section + '\n' + key;
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

// Parses the file into lines that keep their raw text; only Entry lines carry values. Missing
// means there is no file, which callers take as an empty profile; Refused comes with a reason in
// refusal and keeps the lines read before the stop.
ProfileStore::ReadOutcome ProfileStore::ReadFile(std::vector<Line>& lines, std::vector<std::string>& lineWarnings,
                                                 std::string& refusal) const {
  std::FILE* in = std::fopen(file_.c_str(), "rb");
  if (!in) {
    const int error = errno;
    std::error_code ec;
    // A failed open also counts as missing when the path cannot be shown to exist.
    if (error == ENOENT || !std::filesystem::exists(file_, ec)) return ReadOutcome::Missing;
    refusal = "cannot read the profile " + file_.string() + ": " + ErrnoText(error);
    return ReadOutcome::Refused;
  }
  struct stat info {};
  // Only a regular file has its size checked; one above the cap is refused before any line is
  // parsed, and the shift turns bytes into megabytes for the message.
  if (::fstat(::fileno(in), &info) == 0 && S_ISREG(info.st_mode) &&
      static_cast<std::uintmax_t>(info.st_size) > kMaxProfileSize) {
    std::fclose(in);
    refusal = "the profile " + file_.string() + " is larger than " + std::to_string(kMaxProfileSize >> 20) +
              " MB, too large to be a profile";
    return ReadOutcome::Refused;
  }
  std::string section;
  std::string raw;
  int number = 0;
  for (;;) {
    const LineRead got = ReadBoundedLine(in, raw);
    if (got == LineRead::End) break;
    ++number;
    // The prefix, as in "file:7: ", of each warning about this line.
    const std::string where = file_.string() + ":" + std::to_string(number) + ": ";
    if (got == LineRead::Error) {
      refusal = "error while reading the profile " + file_.string() + " at line " + std::to_string(number) + ": " +
                ErrnoText(errno);
      break;
    }
    if (got == LineRead::TooLong) {
      refusal = where + "line " + std::to_string(number) + " is longer than " + std::to_string(kMaxProfileLine) +
                " bytes, so this is not a profile the program wrote";
      break;
    }
    Line line;
    line.raw = raw;
    std::string text = raw;
    // Only the parsed text loses the mark; raw keeps it, so a save writes it back.
    if (number == 1 && text.rfind(kByteOrderMark, 0) == 0) text.erase(0, kByteOrderMark.size());
    const std::string t = Trim(text);
    // Each line, comments included, records the section it lies in; a header records its own name.
    line.section = section;
    if (t.empty() || t[0] == ';' || t[0] == '#') {
      // a blank line or a comment
    } else if (t.front() == '[' && t.back() == ']' && t.size() >= 2) {
      // "[ Ports ]" gives section Ports, and "[]" gives the empty section, the same as lines
      // before any header.
      section = Trim(t.substr(1, t.size() - 2));
      line.kind = Line::Kind::Section;
      line.section = section;
    } else if (const auto eq = t.find('='); eq != std::string::npos && eq > 0) {
      line.key = Trim(t.substr(0, eq));
      if (auto value = DecodeProfileValue(t.substr(eq + 1))) {
        line.kind = Line::Kind::Entry;
        line.value = *value;
      } else {
        // A line whose value cannot be decoded stays of plain kind, so a save writes it back
        // unchanged but no lookup finds it.
        lineWarnings.push_back(where + "cannot read the value of \"" + line.key +
                               "\"; it is ignored and kept in the file");
      }
    } else {
      lineWarnings.push_back(where + "not a section or a key=value line; it is ignored and kept in the file");
    }
    lines.push_back(std::move(line));
  }
  std::fclose(in);
  return refusal.empty() ? ReadOutcome::Read : ReadOutcome::Refused;
}

void ProfileStore::Load() {
  std::vector<std::string> lineWarnings;
  std::string refusal;
  const ReadOutcome outcome = ReadFile(lines_, lineWarnings, refusal);
  for (const auto& w : lineWarnings) warn_(w);
  // Lines read before a refusal stay in lines_, so reads still answer from them.
  if (outcome == ReadOutcome::Refused) {
    readOnly_ = true;
    warn_(refusal + "; using what could be read, and the file will not be changed during this run");
  }
}

// The first matching entry wins, with case ignored in section and key; a later duplicate in the
// file is neither read nor replaced.
std::optional<std::string> ProfileStore::ValueIn(const std::vector<Line>& lines, const std::string& section,
                                                 const std::string& key) {
  const auto it = std::find_if(lines.begin(), lines.end(), [&](const Line& l) {
    return l.kind == Line::Kind::Entry && EqualsIgnoringCase(l.section, section) && EqualsIgnoringCase(l.key, key);
  });
  if (it == lines.end()) return std::nullopt;
  return it->value;
}

std::optional<std::string> ProfileStore::ReadAndRemember(const std::string& section, const std::string& key,
                                                         const std::optional<std::string>& defaultText) const {
  std::lock_guard lock(mutex_);
  auto value = ValueIn(lines_, section, key);
  // A value this copy's open batch wrote is its own, not one read from the
  // file: what was read before it stays the measure of other copies' changes.
  const bool ownPending = std::any_of(pending_.begin(), pending_.end(), [&](const Change& c) {
    return EqualsIgnoringCase(c.section, section) && EqualsIgnoringCase(c.key, key);
  });
  // Reading a missing key with default "9600" stores inFile as empty and given as "9600", so a
  // later write of 9600 counts as unchanged by this copy.
  if (!ownPending) seen_[SeenKey(section, key)] = Seen{value, value ? value : defaultText};
  return value;
}

std::optional<std::string> ProfileStore::Read(const std::string& section, const std::string& key) const {
  return ReadAndRemember(section, key, std::nullopt);
}

// Changes only lines, never the file: an existing entry is replaced in place, keeping the section
// and key spelling the file uses; otherwise a new line is inserted where its section expects it.
void ProfileStore::Apply(std::vector<Line>& lines, const std::string& section, const std::string& key,
                         const std::string& value) {
  Line entry{Line::Kind::Entry, section, key, value, key + "=" + EncodeProfileValue(value)};
  const auto found = std::find_if(lines.begin(), lines.end(), [&](const Line& l) {
    return l.kind == Line::Kind::Entry && EqualsIgnoringCase(l.section, section) && EqualsIgnoringCase(l.key, key);
  });
  if (found != lines.end()) {
    entry.section = found->section;
    entry.key = found->key;  // keep the spelling the file already uses
    entry.raw = entry.key + "=" + EncodeProfileValue(value);
    // When the replaced entry is the first line and that line began with a byte order mark, the
    // mark moves onto the new raw text.
    if (found == lines.begin() && found->raw.rfind(kByteOrderMark, 0) == 0) entry.raw.insert(0, kByteOrderMark);
    *found = std::move(entry);
  } else if (section.empty()) {
    // Values outside any section go before the first section header.
    const auto header =
        std::find_if(lines.begin(), lines.end(), [](const Line& l) { return l.kind == Line::Kind::Section; });
    // With no header at all, header is end and the entry is appended.
    lines.insert(header, std::move(entry));
  } else {
    // After the last entry of the first block of this section, or a new block at the end.
    auto header = std::find_if(lines.begin(), lines.end(), [&](const Line& l) {
      return l.kind == Line::Kind::Section && EqualsIgnoringCase(l.section, section);
    });
    if (header == lines.end()) {
      // A missing section is appended as a header in the caller's spelling, followed by the entry.
      lines.push_back(Line{Line::Kind::Section, section, {}, {}, "[" + section + "]"});
      lines.push_back(std::move(entry));
    } else {
      auto insertAt = header + 1;
      // insertAt moves past each entry up to the next header, so the block's trailing comments and
      // blank lines stay after the new key.
      for (auto it = header + 1; it != lines.end() && it->kind != Line::Kind::Section; ++it)
        if (it->kind == Line::Kind::Entry) insertAt = it + 1;
      entry.section = header->section;
      lines.insert(insertAt, std::move(entry));
    }
  }
}

// Memory-only and batched writes change lines_ at once, and a batch also queues the change for
// EndBatch; any other write merges into the file at once and returns false if that fails.
bool ProfileStore::Write(const std::string& section, const std::string& key, const std::string& value) {
  std::lock_guard lock(mutex_);
  if (readOnly_) {
    warn_("\"" + key + "\" was not stored: the profile " + file_.string() +
          " could not be read, so it is left untouched");
    return false;
  }
  if (memoryOnly_) {
    Apply(lines_, section, key, value);
    seen_[SeenKey(section, key)] = Seen{value, value};
    return true;
  }
  if (batchDepth_ > 0) {
    // Readers see the value at once; the file gets it at the batch's end.
    Apply(lines_, section, key, value);
    pending_.push_back(Change{section, key, value});
    return true;
  }
  return MergeAndSave({Change{section, key, value}});
}

void ProfileStore::BeginBatch() {
  std::lock_guard lock(mutex_);
  ++batchDepth_;
}

bool ProfileStore::EndBatch() {
  std::lock_guard lock(mutex_);
  // Only the outermost EndBatch saves; an EndBatch without a BeginBatch, or a batch that wrote
  // nothing, returns true without touching the file.
  if (batchDepth_ == 0 || --batchDepth_ > 0 || pending_.empty()) return true;
  const std::vector<Change> changes = std::move(pending_);
  // Clearing leaves pending_ empty, whatever state the move left it in.
  pending_.clear();
  // On failure the values stay in memory as the batch wrote them.
  return MergeAndSave(changes);
}

// An Edit on a list of lines: reads see the edit's own writes.
class ProfileStore::LinesEdit final : public ProfileStore::Edit {
 public:
  explicit LinesEdit(std::vector<Line>& lines) : lines_(lines) {}
  std::optional<std::string> Read(const std::string& section, const std::string& key) const override {
    return ValueIn(lines_, section, key);
  }
  void Write(const std::string& section, const std::string& key, const std::string& value) override {
    // A write equal to the value already held records nothing, so an edit that changes nothing
    // leads to no save.
    if (ValueIn(lines_, section, key) == value) return;
    Apply(lines_, section, key, value);
    written.push_back(Change{section, key, value});
  }
  std::vector<Change> written;

 private:
  std::vector<Line>& lines_;
};

// Runs edit on a view whose reads see its own writes; in memory or in a batch it edits lines_
// directly, otherwise it runs inside MergeAndSave on lines just read under the folder lock, so its
// reads see other copies' latest values.
bool ProfileStore::Update(const std::function<void(Edit&)>& edit) {
  std::lock_guard lock(mutex_);
  if (readOnly_) {
    warn_("the profile " + file_.string() + " could not be read, so it is left untouched");
    return false;
  }
  if (memoryOnly_ || batchDepth_ > 0) {
    LinesEdit inMemory(lines_);
    edit(inMemory);
    // In memory-only mode each write becomes the seen baseline; in a batch the writes join
    // pending_ and reach the file at EndBatch.
    for (const Change& c : inMemory.written) {
      if (memoryOnly_) seen_[SeenKey(c.section, c.key)] = Seen{c.value, c.value};
      else pending_.push_back(c);
    }
    return true;
  }
  return MergeAndSave({}, &edit);
}

// Called with mutex_ held. Merges into the file as it is now rather than overwriting it with
// lines_: under the folder lock it reads the file again, applies each change that still matters,
// runs edit on the result, saves only if something changed, then adopts those lines.
bool ProfileStore::MergeAndSave(const std::vector<Change>& changes, const std::function<void(Edit&)>* edit) {
  const std::string firstKey = changes.empty() ? std::string("the profile's values") : changes.front().key;
  // The folder created and locked is that of target, the path ResolveSymbolicLinks gives for
  // file_, while ReadFile and Save use file_ itself.
  const std::filesystem::path target = ResolveSymbolicLinks(file_.string());
  std::error_code ec;
  if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), ec);
  FolderLock folderLock(target.parent_path());
  if (!folderLock.Locked()) {
    warn_("\"" + firstKey + "\" was not stored: cannot lock the profile " + file_.string() + ": " + folderLock.Error());
    return false;
  }
  std::vector<Line> current;
  std::vector<std::string> ignored;  // reported when the file was first read
  std::string refusal;
  // A missing file merges into empty lines, and Save then creates it.
  if (ReadFile(current, ignored, refusal) == ReadOutcome::Refused) {
    warn_("\"" + firstKey + "\" was not stored: " + refusal + "; the file is left untouched");
    return false;
  }
  std::vector<const Change*> written;
  for (const Change& c : changes) {
    const auto inFile = ValueIn(current, c.section, c.key);
    const auto seen = seen_.find(SeenKey(c.section, c.key));
    // If this copy read "9600", gave it back unchanged, and another copy has since written
    // "19200", both flags are true and the file keeps "19200".
    const bool changedElsewhere = seen != seen_.end() && inFile != seen->second.inFile;
    const bool unchangedHere = seen != seen_.end() && seen->second.given == c.value;
    // Another copy's newer value stays, and a value the file already holds
    // needs no write.
    if ((changedElsewhere && unchangedHere) || inFile == c.value) continue;
    Apply(current, c.section, c.key, c.value);
    written.push_back(&c);
  }
  std::vector<Change> edited;
  if (edit) {
    LinesEdit onFile(current);
    (*edit)(onFile);
    edited = std::move(onFile.written);
  }
  // If the save fails, lines_ and seen_ stay as they were; a merge that writes nothing still
  // adopts the lines just read, picking up other copies' changes.
  if ((!written.empty() || !edited.empty()) && !Save(current)) return false;
  lines_ = std::move(current);
  // Each value written becomes the new baseline for both what the file holds and what this copy
  // gave.
  for (const Change* c : written) seen_[SeenKey(c->section, c->key)] = Seen{c->value, c->value};
  for (const Change& c : edited) seen_[SeenKey(c.section, c.key)] = Seen{c.value, c.value};
  return true;
}

// Each line goes out as its raw text plus a newline, so untouched lines come back byte for byte,
// CRLF included, and only a last line that had no newline gains one.
bool ProfileStore::Save(const std::vector<Line>& lines) {
  std::string text;
  for (const Line& l : lines) text += l.raw + "\n";
  // The file keeps the permissions it has; a new one is the user's alone.
  if (const auto error = WriteFileAtomically(file_.string(), text, 0600)) {
    warn_(error->Message() + "; the previous profile is unchanged");
    return false;
  }
  return true;
}

// The default is remembered as text, so writing the same number back later counts as unchanged
// here; text that is not a whole number, such as "96 00", is reported and the default returned.
int ProfileStore::GetProfileInt(const std::string& section, const std::string& key, int defaultValue) const {
  const auto text = ReadAndRemember(section, key, std::to_string(defaultValue));
  if (!text) return defaultValue;
  if (auto value = ParseInt(*text)) return *value;
  warn_("the value of \"" + key + "\" in [" + section + "] is not a number (\"" + *text + "\"); using " +
        std::to_string(defaultValue));
  return defaultValue;
}

// A missing key gives the default, but a key present with an empty value gives the empty string.
std::string ProfileStore::GetProfileString(const std::string& section, const std::string& key,
                                           const std::string& defaultValue) const {
  return ReadAndRemember(section, key, defaultValue).value_or(defaultValue);
}

// Stored as decimal text, which GetProfileInt reads back through ParseInt.
bool ProfileStore::WriteProfileInt(const std::string& section, const std::string& key, int value) {
  return Write(section, key, std::to_string(value));
}

bool ProfileStore::WriteProfileString(const std::string& section, const std::string& key, const std::string& value) {
  return Write(section, key, value);
}

}  // namespace lintrova
