/*
 * Fills a message format with its arguments, in order.
 */
#include "connections/messages.h"

namespace lintrova {

std::string FormatMessageArgs(std::string_view format, std::initializer_list<std::string_view> arguments) {
  std::string text;
  auto next = arguments.begin();
  for (size_t i = 0; i < format.size(); ++i) {
    // A %s or %d with no argument left, or a lone % at the end, is copied as it stands.
    if (format[i] == '%' && i + 1 < format.size() && (format[i + 1] == 's' || format[i + 1] == 'd') &&
        next != arguments.end()) {
      text += *next++;
      ++i;
    } else {
      text += format[i];
    }
  }
  return text;
}

}  // namespace lintrova
