#include "connections/telnet_messages.h"

#include "settings/host_address.h"

namespace lintrova {

// One pass over the format, so that an address that itself holds "%d" is
// never mistaken for a placeholder.
std::string FormatAddressMessage(std::string_view format, std::string_view address, std::initializer_list<int> ports) {
  std::string text;
  bool addressUsed = false;
  auto port = ports.begin();
  for (std::size_t i = 0; i < format.size(); ++i) {
    const bool placeholder = format[i] == '%' && i + 1 < format.size();
    if (placeholder && format[i + 1] == 's' && !addressUsed) {
      text += ShownAddress(address);  // an IPv6 address in brackets
      addressUsed = true;
      ++i;
    } else if (placeholder && format[i + 1] == 'd' && port != ports.end()) {
      text += std::to_string(*port++);
      ++i;
    } else {
      text += format[i];
    }
  }
  return text;
}

}  // namespace lintrova
