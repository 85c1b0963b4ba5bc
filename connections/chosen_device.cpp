// Reading the discovery control's result text for the TCP/IP page.
#include "connections/chosen_device.h"

#include "persistence/xml/mem_xml_element.h"

namespace lintrova {

// Empty text, text that does not parse, or a root with no children gives nothing. Only the first
// child is read.
std::optional<ChosenDevice> ParseChosenDevice(const std::string& resultText) {
  if (resultText.empty()) return std::nullopt;
  xml::CMemXMLElement root;
  if (!root.ParseBuffer(resultText) || root.GetChildCount() == 0) return std::nullopt;
  xml::CMemXMLElement* device = root.Children().At(0);
  // A field that is missing from the device element becomes an empty string.
  auto value = [device](const char* name) {
    auto* item = device->FindElement(name);
    return item ? item->Value() : std::string();
  };
  return ChosenDevice{value("ip_address"), value("telnet_port"), value("password")};
}

}  // namespace lintrova
