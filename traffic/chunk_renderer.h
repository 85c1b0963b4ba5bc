// ChunkRenderer: every text a chunk of traffic turns into, made once per
// chunk: the text the text panes show, the hexadecimal form the
// hexadecimal pane shows, the log line, and the plain text copies. The
// pane text serves the log line too, and the plain hexadecimal groups serve
// the hexadecimal pane, the both-forms log line and the copies alike, so a
// byte is formatted as few times as the forms asked for allow.
//
// It owns the byte renderer (character mapping, user line break, string
// filters) and the logging options, and reads the document's Settings on
// every call, so a confirmed dialog takes effect at the next chunk.
//
// Not thread-safe: the document calls it only while holding its lock (the
// break counters carry a fixed-count break from chunk to chunk).
#pragma once

#include <string>
#include <string_view>

#include "settings/command_line.h"
#include "settings/settings.h"
#include "traffic/log_lines.h"
#include "traffic/render.h"
#include "traffic/traffic_record.h"

namespace lintrova {

// The command-line flags the document needs.
struct DocumentFlags {
  bool maker = false;    // string filters applied, bare log lines
  bool noColor = false;  // no colours in the panes; plain text copies kept
  static DocumentFlags From(const CommandLineOptions& options) { return {options.maker, options.noColor}; }
};

// One chunk as it is to be shown and logged.
struct ChunkToRender {
  Side side = Side::Command;
  std::string_view data;       // at most kRecordCapacity bytes
  std::string_view timeStamp;  // the stamp (and timing) text, or empty
  int hexPane = -1;            // the side's hexadecimal pane, -1: none
  bool breakBefore = false;    // a response after a silence
  bool log = false;            // make the log line (the chunk is new and a writer waits)
};

// What a chunk shows and logs.
struct RenderedChunk {
  std::string text;     // the text panes' text
  std::string hex;      // the hexadecimal pane's text; empty without one
  std::string logLine;  // empty when the chunk's side is not logged
};

class ChunkRenderer {
 public:
  ChunkRenderer(const Settings& settings, DocumentFlags flags) : settings_(settings), flags_(flags), util_(settings) {}

  RenderedChunk Render(const ChunkToRender& chunk);
  // The log line of a committed typed line (the bare forms run on from
  // the stamp without a line break of their own).
  std::string TypedLineLog(std::string_view timeStamp, std::string_view line);
  // A chunk's plain text copies (no-colour flag): text with every class
  // shown as normal, and hexadecimal groups, each after its stamp.
  void CopyForms(Side side, std::string_view timeStamp, std::string_view data, bool breakBefore, std::string& text,
                 std::string& hex) const;
  // What a script line (IsScriptLine) shows in the command panes.
  static std::string ScriptLineText(std::string_view data);

  void SetLogging(const LogOptions& options) { logging_ = options; }
  const LogOptions& Logging() const { return logging_; }
  void SetScriptHexLogging(bool on) { scriptHexLogging_ = on; }
  bool LogsSide(Side side) const { return lintrova::LogsSide(logging_, side); }

  // The byte renderer, for the typed characters, the break pattern and the
  // break counters.
  CLintrovaUtil& util() { return util_; }

 private:
  std::string HexPaneText(Side side, std::string_view data, bool filtered);
  // `plainHex`: the plain hexadecimal groups of `data` when made already.
  std::string LogLine(Side side, std::string_view timeStamp, std::string_view data, std::string_view text,
                      bool typedLine, const std::string* plainHex, bool breakBefore);

  const Settings& settings_;
  const DocumentFlags flags_;
  CLintrovaUtil util_;
  LogOptions logging_;
  bool scriptHexLogging_ = false;
};

// True when a command chunk is a script line shown in green: its upper-cased
// text holds "BEGIN ", "END OF", "TERMINATE", "CONNECTING" or "COMMENT=",
// or it is a check line.
bool IsScriptLine(std::string_view data);
// True for what a script's checks echo (an extension of ours): a result
// "--- PASS ... ---" or "--- FAIL expected ... ---", or the run's summary
// "<n> of <m> checks passed", each on a line of its own. They are script
// lines, never commands (nothing went out, no latency runs from them), and
// are logged, as comments are, so that a log keeps the run's verdicts.
bool IsCheckLine(std::string_view data);
// True when a script line is a comment ("COMMENT=", any case).
bool IsCommentLine(std::string_view data);
// "COMMENT=a=b" gives "\r\n// a\r\n// b": the text from the first "=" on,
// every "=" replaced by "\r\n// ".
std::string CommentLineText(std::string_view data);

}  // namespace lintrova
