#include "cli/port_listing.h"

#include <sstream>

#include "cli/json_text.h"

namespace lintrova {

std::string DescribePorts(const std::vector<SerialPortEntry>& ports) {
  std::string out;
  for (const auto& port : ports) {
    SerialPortEntry shown = port;
    shown.shortNote.clear();  // the whole note follows
    // Names and notes come from the device (its product string): control
    // bytes are shown, never obeyed.
    out += VisibleText(PortLabel(shown)) + "\n";
    if (!port.info.byId.empty()) out += "    " + VisibleText(port.info.byId) + "\n";
    std::istringstream note(port.note);
    for (std::string line; std::getline(note, line);) out += "    " + VisibleText(line) + "\n";
  }
  return out;
}

std::string DescribePortsJson(const std::vector<SerialPortEntry>& ports) {
  std::string out = "[";
  for (const auto& port : ports) {
    if (out.size() > 1) out += ", ";
    out += "{\"port\": " + JsonString(port.name) + ", \"device\": " + JsonString(port.device);
    // Only what is known, so that a plain device stays a two-key object.
    const std::pair<const char*, const std::string*> extra[] = {{"product", &port.info.product},
                                                                {"serial", &port.info.serial},
                                                                {"byId", &port.info.byId},
                                                                {"note", &port.note}};
    for (const auto& [key, value] : extra)
      if (!value->empty()) out += std::string(", \"") + key + "\": " + JsonString(*value);
    out += "}";
  }
  return out + "]\n";
}

}  // namespace lintrova
