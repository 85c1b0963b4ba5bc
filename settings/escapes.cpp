/*
 * Expands the escape notation in a single pass, appending to the output one byte or escape at a
 * time. The lenient and strict entry points share that pass; they differ only in whether an
 * unusable percent sequence is copied through or fails the whole conversion.
 */
#include "settings/escapes.h"

#include <cctype>

namespace lintrova {
namespace {

bool IsAlnum(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads two characters as a "%x" conversion does: leading hexadecimal digits,
// nothing readable gives 0.
char HexPair(char high, char low) {
  const int h = HexValue(high);
  if (h < 0) return 0;
  const int l = HexValue(low);
  // A valid high digit with a bad low one gives the high digit alone, so "%Az" yields byte 10; a
  // bad high digit gives 0.
  if (l < 0) return static_cast<char>(h);
  return static_cast<char>(h * 16 + l);
}

std::optional<std::string> Expand(std::string_view text, bool strict) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '%') {
      // Two characters must follow the "%": for "%4" at the end, the lenient path keeps the "%"
      // and copies the "4" on the next pass.
      const bool twoFollow = i + 2 < text.size();
      if (!twoFollow && strict) return std::nullopt;
      if (twoFollow && IsAlnum(text[i + 1]) && IsAlnum(text[i + 2])) {
        // "%ZZ" names no byte: strict readers refuse it instead of a NUL.
        if (strict && (HexValue(text[i + 1]) < 0 || HexValue(text[i + 2]) < 0)) return std::nullopt;
        out += HexPair(text[i + 1], text[i + 2]);
        i += 2;
        continue;
      }
      out += '%';
    } else if (c == '\\' && i + 1 < text.size()) {
      const char e = text[i + 1];
      if (e == 'r' || e == 'R') {
        out += '\r';
        ++i;
      } else if (e == 'n' || e == 'N') {
        out += "\r\n";
        ++i;
      } else {
        // Only the backslash is emitted here; the character after it is copied on the next
        // iteration.
        out += '\\';
      }
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

// The dereference holds because only the strict path ever returns nullopt.
std::string ExpandEscapes(std::string_view text) { return *Expand(text, false); }

std::optional<std::string> ExpandEscapesStrict(std::string_view text) { return Expand(text, true); }

}  // namespace lintrova
