#include "platform/profile_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>

#include "platform/text_compare.h"

namespace lintrova {
namespace {

std::string Trim(const std::string& s) {
  const auto first = s.find_first_not_of(" \t\r");
  if (first == std::string::npos) return {};
  const auto last = s.find_last_not_of(" \t\r");
  return s.substr(first, last - first + 1);
}

bool NeedsQuotes(const std::string& value) {
  if (value.empty()) return false;
  if (value.front() == ' ' || value.front() == '\t' || value.front() == '"') return true;
  if (value.back() == ' ' || value.back() == '\t') return true;
  return std::any_of(value.begin(), value.end(),
                     [](unsigned char c) { return c < 0x20 || c == 0x7F; });
}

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

void WarnOnStandardError(const std::string& text) { std::cerr << "lintrova: " << text << '\n'; }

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
          std::snprintf(buf, sizeof buf, "\\x%02X", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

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

ProfileStore::ProfileStore(std::filesystem::path file, WarningSink warn)
    : file_(std::move(file)), warn_(warn ? std::move(warn) : WarningSink(WarnOnStandardError)) {
  Load();
}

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

void ProfileStore::Load() {
  std::ifstream in(file_, std::ios::binary);
  if (!in) {
    const int error = errno;
    std::error_code ec;
    if (error != ENOENT && std::filesystem::exists(file_, ec)) {
      readOnly_ = true;
      warn_("cannot read the profile " + file_.string() + ": " + ErrnoText(error) +
            "; using defaults, and the file will not be changed");
    }
    return;
  }
  std::string section;
  std::string raw;
  int number = 0;
  while (std::getline(in, raw)) {
    ++number;
    Line line;
    line.raw = raw;
    const std::string t = Trim(raw);
    if (t.empty() || t[0] == ';' || t[0] == '#') {
      line.section = section;
    } else if (t.front() == '[' && t.back() == ']' && t.size() >= 2) {
      section = Trim(t.substr(1, t.size() - 2));
      line.kind = Line::Kind::Section;
      line.section = section;
    } else if (const auto eq = t.find('='); eq != std::string::npos && eq > 0) {
      line.section = section;
      line.key = Trim(t.substr(0, eq));
      if (auto value = DecodeProfileValue(t.substr(eq + 1))) {
        line.kind = Line::Kind::Entry;
        line.value = *value;
      } else {
        warn_(file_.string() + ":" + std::to_string(number) +
              ": cannot read the value of \"" + line.key + "\"; it is ignored and kept in the file");
      }
    } else {
      line.section = section;
      warn_(file_.string() + ":" + std::to_string(number) +
            ": not a section or a key=value line; it is ignored and kept in the file");
    }
    lines_.push_back(std::move(line));
  }
  if (in.bad()) {
    readOnly_ = true;
    warn_("error while reading the profile " + file_.string() +
          "; the file will not be changed during this run");
  }
}

std::vector<ProfileStore::Line>::const_iterator ProfileStore::Find(const std::string& section,
                                                                   const std::string& key) const {
  return std::find_if(lines_.begin(), lines_.end(), [&](const Line& l) {
    return l.kind == Line::Kind::Entry && EqualsIgnoringCase(l.section, section) && EqualsIgnoringCase(l.key, key);
  });
}

std::optional<std::string> ProfileStore::Read(const std::string& section,
                                              const std::string& key) const {
  std::lock_guard lock(mutex_);
  const auto it = Find(section, key);
  if (it == lines_.end()) return std::nullopt;
  return it->value;
}

bool ProfileStore::Write(const std::string& section, const std::string& key,
                         const std::string& value) {
  std::lock_guard lock(mutex_);
  if (readOnly_) {
    warn_("\"" + key + "\" was not stored: the profile " + file_.string() +
          " could not be read, so it is left untouched");
    return false;
  }
  const auto found = Find(section, key);
  // The same value again changes nothing on the disk.
  if (found != lines_.end() && found->value == value) return true;
  const std::vector<Line> before = batchDepth_ > 0 ? std::vector<Line>() : lines_;
  Line entry{Line::Kind::Entry, section, key, value, key + "=" + EncodeProfileValue(value)};
  if (found != lines_.end()) {
    auto index = found - lines_.begin();
    entry.key = found->key;  // keep the spelling the file already uses
    entry.raw = entry.key + "=" + EncodeProfileValue(value);
    lines_[index] = std::move(entry);
  } else if (section.empty()) {
    // Values outside any section go before the first section header.
    const auto header = std::find_if(lines_.begin(), lines_.end(),
                                     [](const Line& l) { return l.kind == Line::Kind::Section; });
    lines_.insert(header, std::move(entry));
  } else {
    // After the last entry of the first block of this section, or a new block at the end.
    auto header = std::find_if(lines_.begin(), lines_.end(), [&](const Line& l) {
      return l.kind == Line::Kind::Section && EqualsIgnoringCase(l.section, section);
    });
    if (header == lines_.end()) {
      lines_.push_back(Line{Line::Kind::Section, section, {}, {}, "[" + section + "]"});
      lines_.push_back(std::move(entry));
    } else {
      auto insertAt = header + 1;
      for (auto it = header + 1; it != lines_.end() && it->kind != Line::Kind::Section; ++it)
        if (it->kind == Line::Kind::Entry) insertAt = it + 1;
      entry.section = header->section;
      lines_.insert(insertAt, std::move(entry));
    }
  }
  if (batchDepth_ > 0) {
    batchDirty_ = true;
    return true;
  }
  if (!Save()) {
    lines_ = before;
    return false;
  }
  return true;
}

void ProfileStore::BeginBatch() {
  std::lock_guard lock(mutex_);
  ++batchDepth_;
}

bool ProfileStore::EndBatch() {
  std::lock_guard lock(mutex_);
  if (batchDepth_ == 0 || --batchDepth_ > 0 || !batchDirty_) return true;
  batchDirty_ = false;
  return Save();
}

bool ProfileStore::Save() {
  std::error_code ec;
  if (file_.has_parent_path()) std::filesystem::create_directories(file_.parent_path(), ec);
  std::string text;
  for (const Line& l : lines_) text += l.raw + "\n";

  std::string temp = file_.string() + ".XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) {
    warn_("cannot write the profile " + file_.string() + ": " + ErrnoText(errno));
    return false;
  }
  size_t done = 0;
  bool ok = true;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = false;
      break;
    }
    done += static_cast<size_t>(n);
  }
  const int writeError = errno;
  if (ok && ::fsync(fd) != 0) ok = false;
  ::fchmod(fd, 0600);
  ::close(fd);
  if (ok && ::rename(temp.c_str(), file_.c_str()) != 0) ok = false;
  if (!ok) {
    warn_("cannot write the profile " + file_.string() + ": " +
          ErrnoText(writeError ? writeError : errno) + "; the previous file is unchanged");
    ::unlink(temp.c_str());
  }
  return ok;
}

int ProfileStore::GetProfileInt(const std::string& section, const std::string& key,
                                int defaultValue) const {
  const auto text = Read(section, key);
  if (!text) return defaultValue;
  if (auto value = ParseInt(*text)) return *value;
  warn_("the value of \"" + key + "\" in [" + section + "] is not a number (\"" + *text +
        "\"); using " + std::to_string(defaultValue));
  return defaultValue;
}

std::string ProfileStore::GetProfileString(const std::string& section, const std::string& key,
                                           const std::string& defaultValue) const {
  return Read(section, key).value_or(defaultValue);
}

bool ProfileStore::WriteProfileInt(const std::string& section, const std::string& key, int value) {
  return Write(section, key, std::to_string(value));
}

bool ProfileStore::WriteProfileString(const std::string& section, const std::string& key,
                                      const std::string& value) {
  return Write(section, key, value);
}

}  // namespace lintrova
