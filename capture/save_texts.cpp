/*
 * Turns records into the plain text and HTML fragments that a save writes, one record at a time.
 * PreparedText pulls records from a RecordCursor, either a VectorCursor over a list or a source's
 * cursor, looking one record ahead, and appends each as plain text or as an HTML entry inside its
 * own FONT tags. The escaping helpers share one table of byte escapes built on first use.
 * SamePreparedTexts compares two prepared texts piece by piece without building either in full.
 */
#include "capture/save_texts.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>

#include "traffic/marker_line.h"
#include "traffic/render.h"

namespace lintrova {
namespace {

constexpr std::string_view kBlackColour = "000000";
constexpr std::string_view kMarkerGreen = "00CC00";

// The escaped form of each byte, built once: every saved byte passes here.
struct EscapeTable {
  // Indexed by the byte as unsigned char; an entry of length one is the byte itself, copied
  // unchanged.
  std::array<std::string, 256> text;
  EscapeTable() {
    for (int b = 0; b < 256; ++b) {
      char buffer[16];
      // The four HTML specials become named entities and tab, CR and LF stay. Other bytes below
      // 0x20 become a hex reference at 0x2400 plus the byte (0x01 gives &#x2401;), 0x7F has a
      // reference of its own, bytes from 0xA0 up become decimal references (0xE9 gives &#233;),
      // and the rest stay as they are.
      if (b == '&') text[b] = "&amp;";
      else if (b == '<') text[b] = "&lt;";
      else if (b == '>') text[b] = "&gt;";
      else if (b == '"') text[b] = "&quot;";
      else if (b == '\t' || b == '\r' || b == '\n') text[b] = std::string(1, static_cast<char>(b));
      else if (b < 0x20) (std::snprintf(buffer, sizeof buffer, "&#x%X;", 0x2400 + b), text[b] = buffer);
      else if (b == 0x7F) text[b] = "&#x2421;";
      // Browsers read references to 0x80..0x9F as Windows-1252 characters:
      // these bytes are shown as their hexadecimal groups instead.
      else if (b >= 0x80 && b < 0xA0) (std::snprintf(buffer, sizeof buffer, "[%02X]", b), text[b] = buffer);
      else if (b >= 0xA0) (std::snprintf(buffer, sizeof buffer, "&#%d;", b), text[b] = buffer);
      else text[b] = std::string(1, static_cast<char>(b));
    }
  }
};

const EscapeTable& Escapes() {
  // A function-local static is built once on first use, and C++ makes that initialisation
  // thread-safe, so saves on other threads can share it.
  static const EscapeTable table;
  return table;
}

void AppendFontTag(std::string& out, std::string_view face, std::string_view colour) {
  out += "FONT FACE=\"";
  // The face is escaped, so a quote in a font name cannot end the attribute.
  AppendHtmlEscaped(out, face);
  out += "\" SIZE=\"2\" COLOR=\"#";
  out += colour;
  out += "\">";
}

class VectorCursor final : public RecordCursor {
 public:
  explicit VectorCursor(std::vector<RecordPtr> records) : records_(std::move(records)) {}
  RecordPtr Next() override { return next_ < records_.size() ? records_[next_++] : nullptr; }

 private:
  std::vector<RecordPtr> records_;
  size_t next_ = 0;
};

}  // namespace

// Each CR, LF or CRLF pair becomes one <BR>\n and the text between is escaped: "a\r\nb\rc" gives
// "a<BR>\nb<BR>\nc", and a trailing break leaves an empty last piece.
void AppendHtmlLines(std::string& out, std::string_view text) {
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') continue;
    AppendHtmlEscaped(out, text.substr(start, i - start));
    out += "<BR>\n";
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  AppendHtmlEscaped(out, text.substr(start));
}

void AppendVisibleNul(std::string& out, std::string_view data) {
  // Each NUL byte becomes the three characters %00, so "a\0b" gives "a%00b".
  for (size_t at = data.find('\0'); at != std::string_view::npos; at = data.find('\0')) {
    out.append(data.substr(0, at));
    out += "%00";
    data.remove_prefix(at + 1);
  }
  out.append(data);
}

void AppendHtmlEscaped(std::string& out, std::string_view text) {
  const EscapeTable& table = Escapes();
  size_t plainStart = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const std::string& escaped = table.text[static_cast<unsigned char>(text[i])];
    // Runs of unchanged bytes are copied with one append each instead of byte by byte.
    if (escaped.size() == 1) continue;
    out.append(text.data() + plainStart, i - plainStart);
    out += escaped;
    plainStart = i + 1;
  }
  out.append(text.data() + plainStart, text.size() - plainStart);
}

std::string HtmlEscaped(std::string_view text) {
  std::string out;
  AppendHtmlEscaped(out, text);
  return out;
}

bool HasScriptMarker(std::string_view data) {
  // Matches case-insensitively on an upper-case copy; "BEGIN " needs its space, so "beginning"
  // alone does not match while "begin x" does.
  std::string upper(data);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper.find("BEGIN ") != std::string::npos || upper.find("END OF") != std::string::npos ||
         upper.find("TERMINATE") != std::string::npos;
}

std::string HtmlColour(int colour) {
  char text[8];
  // The low byte is written first: 0x123456 gives "563412".
  std::snprintf(text, sizeof text, "%02X%02X%02X", colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
  return text;
}

PreparedText::PreparedText(std::vector<RecordPtr> records, PreparedForm form, const Settings& settings)
    : PreparedText(std::make_unique<VectorCursor>(std::move(records)), form, settings) {}

// The settings are copied and owned, and the CLintrovaUtil is built on that copy, so the caller's
// settings need not outlive the prepared text.
PreparedText::PreparedText(std::unique_ptr<RecordCursor> records, PreparedForm form, const Settings& settings)
    : records_(std::move(records)),
      form_(form),
      settings_(std::make_unique<Settings>(settings)),
      util_(std::make_unique<CLintrovaUtil>(*settings_)),
      hexMode_(CLintrovaUtil::IsHexView(settings)),
      fontFace_(settings.font.face) {}

PreparedText::~PreparedText() = default;
PreparedText::PreparedText(PreparedText&&) noexcept = default;

bool PreparedText::Peek() {
  // Fetches only when nothing is held; ended_ keeps a finished cursor from being asked again.
  if (!next_ && !ended_) {
    next_ = records_->Next();
    ended_ = next_ == nullptr;
  }
  return next_ != nullptr;
}

bool PreparedText::AppendNext(std::string& out) {
  if (!Peek()) return false;
  started_ = true;
  // The record is moved out of the look-ahead so the next Peek fetches a new one, while `taken`
  // keeps it alive during the write.
  const RecordPtr taken = std::move(next_);
  next_ = nullptr;
  const TrafficRecord& record = *taken;
  if (form_ == PreparedForm::Plain) AppendPlain(out, record);
  else AppendHtml(out, record);
  return true;
}

std::string PreparedText::Rest() {
  std::string out;
  while (AppendNext(out)) {
  }
  return out;
}

void PreparedText::AppendPlain(std::string& out, const TrafficRecord& record) {
  if (record.marker) {  // a connection event or a command not sent, in its own shape
    out += "\r\n" + FormatMarkerLine(record.timeStamp, record.data);
    return;
  }
  const bool command = record.kind == Side::Command;
  out += command ? "\r\nCMD >> " : "\r\nRES >> ";
  out += record.timeStamp;
  // Every record starts with CRLF, so the text begins with a line break and doesn't end with one.
  // In hex view, a command holding a script marker stays text; everything else there goes out as
  // hex groups.
  if (hexMode_ && !(command && HasScriptMarker(record.data))) CLintrovaUtil::AppendHexBytes(out, record.data);
  else AppendVisibleNul(out, record.data);
}

// Each entry is a closed piece of its own: a line with the time stamp in
// black when there is one, then the data in the entry's colour, every line
// break as "<BR>".
void PreparedText::AppendHtml(std::string& out, const TrafficRecord& record) {
  if (record.marker) {  // a line of its own, in black, closed like every entry
    out += "<BR>\n<";
    AppendFontTag(out, fontFace_, kBlackColour);
    AppendHtmlEscaped(out, FormatMarkerLine(record.timeStamp, record.data));
    out += "</FONT><BR>\n";
    return;
  }
  const bool command = record.kind == Side::Command;
  // With no time stamp, breakBefore alone decides whether the entry starts a new line.
  if (!record.timeStamp.empty()) {
    out += "<BR>\n<";
    AppendFontTag(out, fontFace_, kBlackColour);
    AppendHtmlEscaped(out, record.timeStamp);
    out += "&nbsp;&nbsp;&nbsp;</FONT>";
  } else if (record.breakBefore) {
    out += "<BR>\n";
  }
  out += "<";
  // A command with a script marker is shown in green as escaped lines, whatever the hex setting.
  if (command && HasScriptMarker(record.data)) {
    AppendFontTag(out, fontFace_, kMarkerGreen);
    out += "<BR>\n";
    AppendHtmlLines(out, record.data);
    out += "<BR>\n</FONT>";
    return;
  }
  AppendFontTag(out, fontFace_, HtmlColour(command ? settings_->sendColor : settings_->recvColor));
  // HtmlHex forces hex even when the settings show text, and a hex view setting makes every HTML
  // form hex.
  const bool hex = form_ == PreparedForm::HtmlHex || hexMode_;
  if (!hex) AppendHtmlLines(out, util_->RenderText(record.data));
  else if (command) CLintrovaUtil::AppendHexBytes(out, record.data);  // groups need no escaping
  else out += util_->RenderHexHtml(record.data);                      // groups and our own "<BR>\n"
  out += "</FONT>";
}

// Each side holds only the output it has produced beyond the common prefix. If a yields "ab" and b
// yields "a" and then "b", the first round drops "a" from both, and the next round fetches "b" for
// b and matches it. Both texts are taken by value and consumed.
bool SamePreparedTexts(PreparedText a, PreparedText b) {
  std::string left, right;
  for (;;) {
    if (left.empty()) a.AppendNext(left);
    if (right.empty()) b.AppendNext(right);
    const size_t common = std::min(left.size(), right.size());
    if (left.compare(0, common, right, 0, common) != 0) return false;
    left.erase(0, common);
    right.erase(0, common);
    const bool leftOver = left.empty() && a.Done();
    const bool rightOver = right.empty() && b.Done();
    if (leftOver || rightOver) {
      if (leftOver && rightOver) return true;
      // One side has ended: the other must produce nothing more.
      std::string& rest = leftOver ? right : left;
      PreparedText& more = leftOver ? b : a;
      // A record may produce no output, so this keeps pulling until output appears or the text
      // ends; any output means the two texts differ.
      while (rest.empty() && more.AppendNext(rest)) {
      }
      return rest.empty();
    }
  }
}

}  // namespace lintrova
