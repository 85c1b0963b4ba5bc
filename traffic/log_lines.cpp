/*
 * Builds the single string written to the log for one chunk. Options and the maker flag choose
 * between the decorated single form, the bare data form and the text-plus-hexadecimal form.
 * LogsSide decides separately whether a side is logged at all.
 */
#include "traffic/log_lines.h"

namespace lintrova {
namespace {

// Reserves the total length first, so joining the views allocates once.
std::string Join(std::initializer_list<std::string_view> pieces) {
  size_t size = 0;
  for (const auto piece : pieces) size += piece.size();
  std::string out;
  out.reserve(size);
  for (const auto piece : pieces) out.append(piece);
  return out;
}

std::string SingleForm(const LogOptions& options, bool maker, const LogLineParts& p) {
  const bool command = p.side == Side::Command;
  // Bare forms: a typed line gets no leading break, a chunk without a stamp is its text alone, and
  // otherwise the stamp starts a new line, e.g. stamp "12:00:00:000 " and text "VOL?" give
  // "\r\n12:00:00:000 VOL?".
  if (options.dataOnly || maker) {
    if (p.typedLine) return Join({p.timeStamp, p.text});
    if (p.timeStamp.empty()) return std::string(p.text);
    return Join({"\r\n", p.timeStamp, p.text});
  }
  return Join({command ? "\r\nCMD >> " : "\r\nRES >> ", p.timeStamp, p.text});
}

std::string BothForms(bool maker, const LogLineParts& p) {
  const bool command = p.side == Side::Command;
  const std::string_view ts = p.timeStamp;
  if (!maker) {
    if (command) return Join({"\r\nCMD ASC>> ", ts, p.text, "\r\nCMD HEX>> ", ts, p.hex});
    return Join({"\r\nRES ASC>> ", ts, p.text, "RES HEX>> ", ts, p.hex, "\r\n"});
  }
  // With the maker flag the ASC/HEX labels are dropped, and without a stamp the text and hex
  // follow each other directly.
  if (ts.empty()) return Join({"\r\n", p.text, p.hex, "\r\n"});
  if (command) return Join({"\r\n", ts, p.text, "\r\n", ts, p.hex});
  return Join({"\r\n", ts, p.text, ts, p.hex, "\r\n"});
}

}  // namespace

// Content 2 logs both sides; otherwise content is compared with the side's numeric value.
bool LogsSide(const LogOptions& options, Side side) {
  if (!options.on) return false;
  return options.content == 2 || options.content == static_cast<int>(side);
}

std::string FormatLogLine(const LogOptions& options, bool makerFlag, const LogLineParts& parts) {
  return options.bothForms ? BothForms(makerFlag, parts) : SingleForm(options, makerFlag, parts);
}

}  // namespace lintrova
