/*
 * Checks a script file before it runs and builds the list of lines to execute, each paired with
 * its line number in the primary file. Comment lines are skipped, and every other line is tested
 * in a fixed order against the structure rules: one BEGIN/END pair, LOOP/NEXT pairing, a single
 * log file, and CONNECT, READ and the extensions inside BEGIN. A READ line pulls the BEGIN–END
 * body of a secondary file in place, and that body may hold only a restricted set of lines.
 * Validation stops at the first refused line and keeps its message, with `ok` left false.
 */
#include "scripting/script_validator.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

#include "connections/messages.h"
#include "platform/regular_file.h"
#include "scripting/script_checks.h"
#include "scripting/script_lines.h"
#include "scripting/script_messages.h"

namespace lintrova {

namespace fs = std::filesystem;
namespace m = script_messages;
using script::Contains;

ScriptFiles::File DiskScriptFiles::Read(const std::string& path) const {
  // Standard input can be read only once, so the first read of "-" caches the whole stream and
  // later reads return the cached text.
  if (path == "-") {
    if (!standardInput_) {
      std::ostringstream all;
      all << std::cin.rdbuf();
      standardInput_ = all.str();
    }
    return {Status::Read, *standardInput_};
  }
  // Only a regular file: a FIFO or a device behind a ".txt" name is refused
  // at once (never waited on), and each refusal names its cause.
  std::string text;
  if (const auto error = ReadRegularFile(path, kMaxScriptBytes, text)) {
    if (error->error == ENOENT) return {Status::Missing, {}, {}};
    // Permission errors carry no reason text, so OpenScript reports them as access denied; other
    // errors report the system's reason.
    const bool denied = error->error == EACCES || error->error == EPERM || error->error == EBUSY;
    return {Status::Unreadable, {}, denied ? std::string() : error->Reason()};
  }
  return {Status::Read, std::move(text), {}};
}

bool DiskScriptFiles::SameFile(const std::string& a, const std::string& b) const {
  std::error_code error;
  // The error_code overload does not throw; a missing path or any error gives false, so only two
  // existing names for one file match.
  return fs::equivalent(a, b, error) && !error;
}

namespace {

PromptMessage Message(const MessageText& text, std::initializer_list<std::string_view> arguments,
                      PromptIcon icon = PromptIcon::Error) {
  return MakePrompt(text, FormatMessageArgs(text.text, arguments), icon);
}

// The checks that every script file goes through before it is read: the
// ".txt" in its name (as written, so "NAME.TXT" is refused), its existence,
// and that it can be read.
std::optional<PromptMessage> OpenScript(const std::string& path, const ScriptFiles& files, ScriptFiles::File& file) {
  // Standard input has no name to test, so only real paths must contain ".txt".
  if (path != "-" && !Contains(path, ".txt")) return Message(m::kWrongExtension, {path});
  file = files.Read(path);
  switch (file.status) {
    case ScriptFiles::Status::Read: return std::nullopt;
    case ScriptFiles::Status::Missing: return Message(m::kDoesNotExist, {path});
    case ScriptFiles::Status::Unreadable: break;
  }
  // An unreadable file with a reason is reported as cannot-read with that reason; without one it
  // is access denied.
  if (!file.reason.empty()) return Message(m::kCannotRead, {path, file.reason});
  return Message(m::kAccessDenied, {path});
}

class Validator {
 public:
  Validator(const std::string& path, const ScriptFiles& files, const ScriptQuestion& ask)
      : path_(path), files_(files), ask_(ask) {}

  ScriptValidation Run() {
    ScriptFiles::File file;
    if (auto refused = OpenScript(path_, files_, file)) return Fail(std::move(*refused));
    script::CommentFilter comments;
    for (const std::string& line : script::SplitLines(file.text)) {
      // The count goes up before the comment filter, so stored numbers are real file lines,
      // comments included.
      ++lineNumber_;
      const std::string key = script::LineKey(line);
      if (comments.Skip(key)) continue;
      if (!Line(line, key)) return std::move(result_);
    }
    // A second BEGIN already stops at the BEGIN test, so this catches a BEGIN without END, an END
    // without BEGIN, or extra ENDs.
    if (begins_ != ends_) return Fail(Message(m::kNoMatchingBeginEnd, {path_}));
    result_.ok = true;
    return std::move(result_);
  }

 private:
  // False when validation stops at this line.
  bool Line(const std::string& line, const std::string& key) {
    // Extensions are tested before the known-command check, because their keys are not among the
    // known commands.
    if (script::IsExtension(line, "EXPECT")) return Expect(line);
    // BREAK (an extension of ours) stands where QIRC may; whether the
    // connection can send a break is known only when the line runs.
    if (script::IsBareExtension(line, "BREAK")) {
      if (begins_ != 1) return Stop(Message(m::kMustBeWithinBeginEnd, {line}));
      return Store(line);
    }
    if (script::IsExtension(line, "ONFAIL")) {
      if (!ParseOnFailLine(line)) return Stop(Message(m::kOnFailValue, {line}));
      return Store(line);
    }
    // An empty key lets blank lines pass, and CONN is let through here so that its own test below
    // can place it.
    if (!key.empty() && !Contains(key, "CONN") && !script::IsKnownCommand(key))
      return Stop(Message(m::kInvalidCommand, {line}));
    if (Contains(key, "BEGI")) {
      if (++begins_ > 1) return Stop(Message(m::kMoreThanOneBeginEnd, {path_}));
      return Store(line);
    }
    if (Contains(key, "END")) {
      ++ends_;
      return Store(line);
    }
    // begins_ never drops back, so lines after END also count as after BEGIN.
    const bool afterBegin = begins_ == 1;
    if (afterBegin && Contains(key, "HEX")) return Stop(Message(m::kHexAfterBegin, {line}));
    if (Contains(key, "CONN")) {
      if (!afterBegin) return Stop(Message(m::kMustBeWithinBeginEnd, {line}));
      result_.connectFound = true;
      return Store(line);
    }
    if (Contains(key, "READ")) return ReadFile(line, afterBegin);
    if (Contains(key, "LOGF") || Contains(key, "LOGB")) return LogFile(line);
    if (Contains(key, "LOOP")) {
      // For LOOP, NEXT, LOOP: the first NEXT sets nexts_ to 1 and loops_ to 0, so the second LOOP
      // resets nexts_. LOOP, LOOP with no NEXT gives loops_ 2 and nexts_ 0, which is refused as
      // nested.
      if (++loops_ > 1 && nexts_ < 1) return Stop(Message(m::kNestedLoop, {}, PromptIcon::Information));
      if (nexts_ == 1) nexts_ = 0;
      return Store(line);
    }
    if (Contains(key, "NEXT")) {
      // A NEXT with no open LOOP, such as a second NEXT after LOOP, NEXT, finds loops_ at 0 and is
      // refused.
      if (loops_ < 1) return Stop(Message(m::kNoMatchingLoopNext, {path_}));
      ++nexts_;
      if (loops_ == 1) loops_ = 0;
      return Store(line);
    }
    if (!line.empty()) return Store(line);
    return true;
  }

  // EXPECT (an extension of ours) stands where QIRC may.
  bool Expect(const std::string& line) {
    if (begins_ != 1) return Stop(Message(m::kMustBeWithinBeginEnd, {line}));
    if (!ParseExpectLine(line)) return Stop(Message(m::kExpectIncomplete, {line}));
    return Store(line);
  }

  bool ReadFile(const std::string& line, bool afterBegin) {
    if (!afterBegin) return Stop(Message(m::kMustBeWithinBeginEnd, {line}));
    const auto equals = line.find('=');
    if (equals == std::string::npos) return Stop(Message(m::kIncompleteIn, {line, path_}));
    // The READ line is stored before the body, so it comes ahead of the inlined lines and the
    // closing EREAD line.
    Store(line);
    const std::string secondary = SecondaryPath(line.substr(equals + 1));
    // The name is compared both as text and by file identity, so another spelling of the primary's
    // path is still refused.
    if (secondary == path_ || files_.SameFile(secondary, path_)) return Stop(Message(m::kPrimaryReferenced, {path_}));
    return InlineSecondary(secondary);
  }

  bool LogFile(const std::string& line) {
    if (++logFiles_ > 1) return Stop(Message(m::kOneLogFile, {}));
    if (!Contains(line, "=")) return Stop(Message(m::kIncompleteIn, {line, path_}));
    if (!Contains(line, ".")) return Stop(Message(m::kLogPathIncomplete, {line}));
    return Store(line);
  }

  std::string SecondaryPath(const std::string& named) const {
    const fs::path p(named);
    // Relative names resolve against the primary's directory; with standard input there is none,
    // so the name is kept as written.
    if (named.empty() || p.is_absolute() || path_ == "-") return named;
    return (fs::path(path_).parent_path() / p).string();
  }

  // Appends the BEGIN-END body of a secondary file, followed by its EREAD
  // line. Secondary files go through the same comment rules and key tests
  // as the primary one, but may hold only lines that make sense inside
  // another script's body.
  bool InlineSecondary(const std::string& path) {
    ScriptFiles::File file;
    if (auto refused = OpenScript(path, files_, file)) return Stop(std::move(*refused));
    int begins = 0, ends = 0;
    script::CommentFilter comments;
    for (const std::string& line : script::SplitLines(file.text)) {
      const std::string key = script::LineKey(line);
      if (comments.Skip(key)) continue;
      if (Contains(key, "CLEA")) {
        // A CLEAR in a secondary needs the user's yes; no question handler or a No answer stops
        // without a message.
        if (!ask_ || !ask_(ClearQuestion(path))) return Stop(std::nullopt);
        Store(line);
        continue;
      }
      // These words end validation wherever they appear in a secondary, before the BEGIN and END
      // tests below are reached.
      for (const char* word : {"GLOB", "LOOP", "NEXT", "HEX", "TIME", "LOGF", "READ", "CONN", "LOGB", "DATA"})
        if (Contains(key, word)) return Stop(Message(m::kSecondaryForbidden, {path, line}));
      if (Contains(key, "BEGI")) {
        ++begins;
        continue;
      }
      if (Contains(key, "END")) {
        ++ends;
        // The secondary's END becomes the EREAD line and ends the read, so any lines after it are
        // ignored.
        Store(FormatMessage(m::kEndOfReadFile, script::FileNameOf(path)));
        break;
      }
      // QIRC and WAIT before BEGIN are refused; any other line before BEGIN is dropped, because
      // only lines after BEGIN are stored.
      if ((Contains(key, "QIRC") || Contains(key, "WAIT")) && begins == 0)
        return Stop(Message(m::kSecondaryOutsideBeginEnd, {line, path}));
      if (begins == 1 && !line.empty()) Store(line);
    }
    if (begins > 1) return Stop(Message(m::kMoreThanOneBeginEnd, {path}));
    if (begins == 0 || ends == 0) return Stop(Message(m::kNoMatchingBeginEnd, {path}));
    return true;
  }

  static PromptMessage ClearQuestion(const std::string& path) {
    PromptMessage question = Message(m::kSecondaryClear, {path}, PromptIcon::Question);
    question.buttons = PromptButtons::YesNo;
    question.defaultAnswer = PromptAnswer::Yes;
    return question;
  }

  bool Store(const std::string& line) {
    result_.lines.push_back(line);
    // lineNumber_ counts only primary lines, so every inlined secondary line carries its READ
    // line's number.
    result_.lineNumbers.push_back(lineNumber_);
    return true;
  }
  bool Stop(std::optional<PromptMessage> message) {
    result_.ok = false;
    result_.message = std::move(message);
    return false;
  }
  ScriptValidation Fail(PromptMessage message) {
    Stop(std::move(message));
    return std::move(result_);
  }

  const std::string& path_;
  const ScriptFiles& files_;
  const ScriptQuestion& ask_;
  ScriptValidation result_;
  int begins_ = 0, ends_ = 0, loops_ = 0, nexts_ = 0, logFiles_ = 0;
  int lineNumber_ = 0;  // of the primary file
};

}  // namespace

ScriptValidation ValidateScript(const std::string& path, const ScriptFiles& files, const ScriptQuestion& ask) {
  return Validator(path, files, ask).Run();
}

std::optional<PromptMessage> CheckScriptCanConnect(const ScriptValidation& validation, bool disconnected) {
  // The check applies only while disconnected, and any CONNECT line in the script satisfies it.
  if (!disconnected || validation.connectFound) return std::nullopt;
  return MakePrompt(m::kNoConnection, std::string(m::kNoConnection.text), PromptIcon::Error);
}

}  // namespace lintrova
