/*
 * Text helpers shared by the validator and the runner. Keyword and comment tests take the
 * upper-cased four-character key from LineKey, while the extension tests take the whole line and
 * fold case themselves. SplitLines turns a file into lines first. CommentFilter holds the only
 * state, whether a block comment is open, so it must see the lines in file order.
 */
#include "scripting/script_lines.h"

namespace lintrova::script {

std::string Upper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return upper;
}

std::string LineKey(std::string_view line) { return Upper(line.substr(0, 4)); }

bool Contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

bool IsKnownCommand(std::string_view key) {
  const auto equals = key.find('=');
  if (equals != std::string_view::npos && equals > 0) key = key.substr(0, equals);
  // Searching from position 1 keeps the list's leading blank from matching a key that starts with
  // one: " BEG" occurs only at position 0 (in " BEGIN"), so it is unknown, while "HEX=" is cut to
  // "HEX" and found inside " HEX ".
  return kKeywordList.find(key, 1) != std::string_view::npos;
}

bool CommentFilter::Skip(std::string_view key) {
  if (inBlock_) {
    if (Contains(key, "*/")) inBlock_ = false;
    return true;
  }
  if (Contains(key, "//")) return true;
  const auto open = key.find("/*");
  if (open == std::string_view::npos) return false;
  // A block may close on its opening line ("/**/").
  inBlock_ = key.find("*/", open + 2) == std::string_view::npos;
  return true;
}

std::vector<std::string> SplitLines(std::string_view text) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\n' && text[i] != '\r') continue;
    lines.emplace_back(text.substr(start, i - start));
    // A CR directly followed by LF ends one line, not two, so "a\r\nb\rc" gives "a", "b", "c".
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  // Text after the last line end becomes a final line; a line end at the very end adds no empty
  // line, and empty text gives no lines.
  if (start < text.size()) lines.emplace_back(text.substr(start));
  return lines;
}

std::string FileNameOf(std::string_view path) {
  const auto slash = path.find_last_of("/\\");
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string AfterLastEquals(std::string_view line) {
  const auto equals = line.rfind('=');
  return std::string(equals == std::string_view::npos ? line : line.substr(equals + 1));
}

bool IsExtension(std::string_view line, std::string_view word) {
  return line.size() > word.size() && line[word.size()] == '=' && Upper(line.substr(0, word.size())) == word;
}

bool IsBareExtension(std::string_view line, std::string_view word) {
  while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
  return line.size() == word.size() && Upper(line) == word;
}

}  // namespace lintrova::script
