// Fuzzes what the user types on the command line under the panes and into
// the find bar: any text, in text or hex mode, must give a command string or
// a refusal with a reason, never crash; a recalled Last Commands entry must
// send its own bytes again; a search must only report matches that are there.
#include <cstddef>
#include <cstdint>
#include <string>

#include "commands/command_line_text.h"
#include "settings/escapes.h"
#include "traffic/pane_search.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const auto end = static_cast<lintrova::LineEnd>(data[0] % lintrova::kLineEndCount);
  const std::string typed(reinterpret_cast<const char*>(data) + 1, size - 1);
  for (const bool hex : {false, true}) {
    const lintrova::CommandLineText text = lintrova::BuildCommandText(typed, end, hex);
    if (!text.error.empty() && !text.text.empty()) __builtin_trap();
    (void)lintrova::PreviewBytes(text);
  }
  // A Last Commands entry without a line end of its own comes back as text
  // (and as hexadecimal pairs) that sends exactly its bytes.
  if (!typed.empty() && typed.back() != '\r' && typed.back() != '\n') {
    using lintrova::LineEnd;
    const std::string asText = lintrova::RecallText(typed), asHex = lintrova::RecallHex(typed);
    if (lintrova::ExpandEscapes(lintrova::BuildCommandText(asText, LineEnd::None, false).text) != typed)
      __builtin_trap();
    if (lintrova::ExpandEscapes(lintrova::BuildCommandText(asHex, LineEnd::None, true).text) != typed) __builtin_trap();
  }

  const size_t split = typed.size() / 3;
  const lintrova::FindQuery query = lintrova::MakeFindQuery(typed.substr(0, split), data[0] & 1);
  const std::string pane = typed.substr(split);
  for (const size_t at : lintrova::FindAll(pane, query))
    if (at + query.bytes.size() > pane.size()) __builtin_trap();
  return 0;
}
