// The script validator: reads a script file, checks every line against the
// script language's placement and comment rules, inlines the bodies of the
// secondary files that READFILE names, and returns either the list of lines
// the runner executes or the message that explains the first fault.
//
// Nothing runs and nothing is sent before validation has finished without a
// fault. It does no I/O of its own: files come through ScriptFiles (the disk,
// or text in tests and in the fuzz target), and the one question it can ask
// (a CLEAR line in a secondary file) goes through the callback.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/user_prompt.h"

namespace lintrova {

// Where script files come from.
class ScriptFiles {
 public:
  enum class Status { Read, Missing, Unreadable };
  struct File {
    Status status = Status::Missing;
    std::string text;
    // Unreadable: why, when it is not a denied access ("it is a FIFO (a
    // named pipe), not a file", "it is larger than 16 MB").
    std::string reason{};
  };
  virtual ~ScriptFiles() = default;
  virtual File Read(const std::string& path) const = 0;
  // True when both paths name the same existing file.
  virtual bool SameFile(const std::string& a, const std::string& b) const = 0;
};

// Files on disk. "-" reads standard input once (later reads of "-" give the
// same text). Only regular files are read; anything else, and a file larger
// than kMaxScriptBytes, is refused as unreadable with the reason.
class DiskScriptFiles final : public ScriptFiles {
 public:
  static constexpr size_t kMaxScriptBytes = 16 * 1024 * 1024;
  File Read(const std::string& path) const override;
  bool SameFile(const std::string& a, const std::string& b) const override;

 private:
  mutable std::optional<std::string> standardInput_;
};

struct ScriptValidation {
  bool ok = false;
  // The lines the runner executes, in file order, secondary bodies inlined,
  // without comments and empty lines, each exactly as written.
  std::vector<std::string> lines;
  bool connectFound = false;  // a CONNECT line after BEGIN
  // Why validation failed; empty when the user declined a question.
  std::optional<PromptMessage> message;
  // Parallel to lines: each line's number in the primary file (an inlined
  // line has its READFILE line's number).
  std::vector<int> lineNumbers;
};

// Asks a yes/no question; true for yes.
using ScriptQuestion = std::function<bool(const PromptMessage&)>;

// Validates the primary script at `path`. A relative READFILE path is taken
// from the primary script's folder.
ScriptValidation ValidateScript(const std::string& path, const ScriptFiles& files, const ScriptQuestion& ask);

// The last check before a run: with no connection up, the script must open
// one itself. The message when it cannot run.
std::optional<PromptMessage> CheckScriptCanConnect(const ScriptValidation& validation, bool disconnected);

}  // namespace lintrova
