// The pieces of the script language that the validator and the runner share:
// the keyword list, the line key (a line's first four characters, upper-cased,
// on which every keyword test is made), the comment rules, and the splitting
// of a file's text into lines.
//
// Keywords are recognised by substring tests on the key, so "QIRC", "WAIT",
// "LOOP" and the others are known by their first four letters, and "END" and
// "HEX" as they stand.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lintrova::script {

// Leading and trailing blank included: a cut key is a known command when it
// occurs in this list at any position but the very first.
inline constexpr std::string_view kKeywordList =
    " BEGIN CLEAR COMMENT END EREAD DATAFORMAT GLOBALWAIT HEX LOGBFILE LOGFILE LOOP NEXT PAUSE READFILE QIRC "
    "TIMESTAMP WAIT ";

// ASCII upper case; other bytes unchanged.
std::string Upper(std::string_view text);
// The first four characters of the line, upper-cased.
std::string LineKey(std::string_view line);
bool Contains(std::string_view text, std::string_view part);

// The keyword test of the primary file: the key cut at its first "=" (unless
// that is its first character) occurs in the keyword list after its first
// position.
bool IsKnownCommand(std::string_view key);

// The checks of ours (EXPECT, ONFAIL) are not in the keyword list, so that
// no line the list refuses becomes valid: a line is one of them when it
// starts with the word (any case) followed by "=".
bool IsExtension(std::string_view line, std::string_view word);
// BREAK, an extension of ours without a value: the word alone (any case),
// blanks after it allowed.
bool IsBareExtension(std::string_view line, std::string_view word);

// Comment lines: "//" in the key; a block from the line whose key holds "/*"
// to the line whose key holds "*/", both included. Feed every line in order.
class CommentFilter {
 public:
  // True when the line is part of a comment and is skipped.
  bool Skip(std::string_view key);

 private:
  bool inBlock_ = false;
};

// The file's lines without their line ends (LF or CR LF; a lone CR ends a
// line as well). A UTF-8 byte-order mark at the start is dropped, since
// desktop editors often write one and it would make the first line unknown.
std::vector<std::string> SplitLines(std::string_view text);

// The file name of a path: the text after its last "/" or "\".
std::string FileNameOf(std::string_view path);
// The text after the last "=" (the whole line when it has none).
std::string AfterLastEquals(std::string_view line);

}  // namespace lintrova::script
