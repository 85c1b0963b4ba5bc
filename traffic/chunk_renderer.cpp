#include "traffic/chunk_renderer.h"

#include <cctype>

#include "traffic/pane_roles.h"

namespace lintrova {
namespace {

// True when `text` holds `upperWord` in any case.
bool ContainsNoCase(std::string_view text, std::string_view upperWord) {
  if (upperWord.size() > text.size()) return false;
  for (size_t at = 0; at + upperWord.size() <= text.size(); ++at) {
    size_t i = 0;
    while (i < upperWord.size() &&
           std::toupper(static_cast<unsigned char>(text[at + i])) == static_cast<unsigned char>(upperWord[i]))
      ++i;
    if (i == upperWord.size()) return true;
  }
  return false;
}

// The text of a chunk with every class shown as normal: the bytes
// themselves, without NUL.
void AppendPlainText(std::string& out, std::string_view data) {
  for (const char c : data)
    if (c != '\0') out += c;
}

// The data with each NUL written as "%00": a text log or console cannot
// show the byte itself, and dropping it would lose it silently.
std::string WithVisibleNul(std::string_view data) {
  std::string out;
  for (const char c : data) {
    if (c == '\0') out += "%00";
    else out += c;
  }
  return out;
}

}  // namespace

bool IsScriptLine(std::string_view data) {
  for (const std::string_view marker : {"BEGIN ", "END OF", "TERMINATE", "CONNECTING", "COMMENT="})
    if (ContainsNoCase(data, marker)) return true;
  return IsCheckLine(data);
}

bool IsCheckLine(std::string_view data) {
  const size_t start = data.find_first_not_of("\r\n");
  if (start == std::string_view::npos) return false;
  const std::string_view text = data.substr(start);
  if (text.starts_with("--- PASS ") || text.starts_with("--- FAIL expected ")) return text.ends_with(" ---\r\n");
  // "<n> of <m> checks passed" (or "1 of 1 check passed"), alone on its line.
  const auto digits = [&text](size_t at) {
    size_t end = at;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
    return end > at ? end : std::string_view::npos;
  };
  size_t at = digits(0);
  if (at == std::string_view::npos || text.substr(at, 4) != " of ") return false;
  at = digits(at + 4);
  if (at == std::string_view::npos) return false;
  const std::string_view rest = text.substr(at);
  return rest == " checks passed\r\n" || rest == " check passed\r\n";
}

bool IsCommentLine(std::string_view data) { return ContainsNoCase(data, "COMMENT="); }

std::string CommentLineText(std::string_view data) {
  const size_t at = data.find('=');
  if (at == std::string_view::npos) return std::string(data);
  return ReplaceAll(data.substr(at), "=", "\r\n// ");
}

std::string ChunkRenderer::ScriptLineText(std::string_view data) {
  return IsCommentLine(data) ? CommentLineText(data) : std::string(data);
}

RenderedChunk ChunkRenderer::Render(const ChunkToRender& chunk) {
  RenderedChunk out;
  std::string text = util_.RenderText(chunk.data);
  const bool filtered = flags_.maker && util_.HasActiveFilters();
  if (chunk.hexPane >= 0) out.hex = HexPaneText(chunk.side, chunk.data, filtered);
  if (chunk.log) {
    // The pane's groups serve the log too when they are the plain groups.
    const bool plainHex = chunk.hexPane >= 0 && !filtered && !settings_.lineBreakCharMap;
    out.logLine =
        LogLine(chunk.side, chunk.timeStamp, chunk.data, text, false, plainHex ? &out.hex : nullptr, chunk.breakBefore);
  }
  out.text = filtered ? util_.ApplyStringFilters(std::move(text), FilterForm::Text) : std::move(text);
  return out;
}

std::string ChunkRenderer::TypedLineLog(std::string_view timeStamp, std::string_view line) {
  if (!LogsSide(Side::Command)) return {};
  return LogLine(Side::Command, timeStamp, line, util_.RenderText(line), true, nullptr, false);
}

void ChunkRenderer::CopyForms(Side side, std::string_view timeStamp, std::string_view data, bool breakBefore,
                              std::string& text, std::string& hex) const {
  std::string prefix = timeStamp.empty() ? std::string(breakBefore ? "\r\n" : "") : "\r\n" + std::string(timeStamp);
  const bool script = side == Side::Command && IsScriptLine(data);
  text = prefix;
  if (script && IsCommentLine(data)) text += CommentLineText(data);
  else AppendPlainText(text, data);
  if (script) {
    hex = text;
    return;
  }
  hex = std::move(prefix);
  CLintrovaUtil::AppendHexBytes(hex, data);
}

// Commands show plain groups, responses the groups with the user line break;
// with the maker flag both are filtered in hexadecimal form.
std::string ChunkRenderer::HexPaneText(Side side, std::string_view data, bool filtered) {
  if (filtered && !settings_.lineBreakCharMap) return util_.FormatHexBytesFiltered(data);
  std::string hex = side == Side::Command ? CLintrovaUtil::FormatHexBytes(data) : util_.RenderHexWithBreaks(data);
  if (filtered) hex = util_.ApplyStringFilters(std::move(hex), FilterForm::Hexadecimal);
  return hex;
}

std::string ChunkRenderer::LogLine(Side side, std::string_view timeStamp, std::string_view data, std::string_view text,
                                   bool typedLine, const std::string* plainHex, bool breakBefore) {
  if (!LogsSide(side)) return {};
  std::string hex;
  const bool hexForText = scriptHexLogging_ && !logging_.bothForms && settings_.splitType == kSplitFourViews;
  if ((logging_.bothForms || hexForText) && plainHex == nullptr) hex = CLintrovaUtil::FormatHexBytes(data);
  const std::string_view hexView = plainHex ? std::string_view(*plainHex) : std::string_view(hex);
  std::string nulText;
  if (!hexForText && settings_.lowCharMap == kMapNormal && data.find('\0') != std::string_view::npos) {
    nulText = util_.RenderText(WithVisibleNul(data));
    text = nulText;
  }
  LogLineParts parts{side, timeStamp, hexForText ? hexView : text, hexView, typedLine};
  std::string line = FormatLogLine(logging_, flags_.maker, parts);
  // After a silence the bare forms start a line of their own too.
  if (breakBefore && !line.starts_with("\r\n")) line.insert(0, "\r\n");
  return line;
}

}  // namespace lintrova
