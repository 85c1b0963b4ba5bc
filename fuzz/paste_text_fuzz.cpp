// Feeds arbitrary clipboard text to the paste conversion: it never reads past
// the text, and what it sends is one byte per character or nothing at all.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "app/paste_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const lintrova::PastedBytes pasted = lintrova::PasteTextBytes(text);
  if (pasted.refusal && !pasted.bytes.empty()) std::abort();
  if (pasted.bytes.size() > size) std::abort();
  return 0;
}
