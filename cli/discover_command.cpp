// The console's discovery: the control is created through the component
// mechanism, so the console exercises exactly what the window uses.
#include "cli/discover_command.h"

#include <cstdio>
#include <iomanip>
#include <ostream>

#include "cli/json_text.h"
#include "persistence/xml/mem_xml_element.h"
#include "platform/component_host.h"

namespace lintrova {

namespace {

constexpr const char* kProgramId = "OVALISMANAGER.OvalisManagerCtrl.1";
constexpr const char* kLibrary = "libOvalisManager.so";
constexpr int kAddSubnet = 2;
constexpr int kGetIPList = 1;
constexpr int kLastDiscoveryFailure = 101;  // the control's own extension

constexpr const char* kKeys[] = {"ip_address", "mac_address", "name",        "part_num",
                                 "model_name", "version",     "telnet_port", "has_password"};

}  // namespace

bool FormatDevices(const std::string& resultText, bool json, std::ostream& out) {
  xml::CMemXMLElement root;
  std::string reason;
  if (!resultText.empty() && !root.ParseBuffer(resultText, &reason)) return false;
  if (json) {
    out << "[";
    bool first = true;
    for (const auto& device : root.Children()) {
      out << (first ? "\n  {" : ",\n  {");
      first = false;
      for (std::size_t k = 0; k < std::size(kKeys); ++k) {
        auto* item = device->FindElement(kKeys[k]);
        out << (k ? ", " : "") << JsonString(kKeys[k]) << ": " << JsonString(item ? item->Value() : "");
      }
      out << "}";
    }
    out << (first ? "]\n" : "\n]\n");
    return true;
  }
  out << std::left << std::setw(16) << "IP Address" << std::setw(19) << "MAC Address" << std::setw(20) << "Name"
      << std::setw(14) << "Model" << std::setw(7) << "Port"
      << "Password\n";
  int count = 0;
  for (const auto& device : root.Children()) {
    auto value = [&](const char* key) {
      auto* item = device->FindElement(key);
      // Device-supplied text: control bytes shown, never obeyed.
      return item ? VisibleText(item->Value()) : std::string();
    };
    out << std::setw(16) << value("ip_address") << std::setw(19) << value("mac_address") << std::setw(20)
        << value("name") << std::setw(14) << value("model_name") << std::setw(7) << value("telnet_port")
        << value("has_password") << "\n";
    ++count;
  }
  out << count << (count == 1 ? " interface found\n" : " interfaces found\n");
  return true;
}

int RunDiscover(const DiscoverOptions& options, const ProfileStore& profile, std::ostream& out, std::ostream& err) {
  std::string reason;
  auto control = CreateComponent(profile, kProgramId, kLibrary, &reason);
  if (!control) {
    err << "lintrova-cli: the discovery control cannot be loaded: " << reason << "\n";
    return 1;
  }
  for (const auto& subnet : options.subnets) control->Invoke(kAddSubnet, {subnet});
  auto result = control->Invoke(kGetIPList, {});
  // A run that could not listen found nothing because it never asked: that
  // is a failure, not an empty network. (A control without the extension
  // answers "unknown method" and is taken at its word.)
  if (auto failure = control->Invoke(kLastDiscoveryFailure, {}); failure.Ok() && !failure.value.value_or("").empty()) {
    err << "lintrova-cli: discovery could not listen for answers: " << *failure.value << "\n";
    return 1;
  }
  if (!result.Ok() || !FormatDevices(result.value.value_or(""), options.json, out)) {
    err << "lintrova-cli: the discovery control gave no readable device list\n";
    return 1;
  }
  return 0;
}

}  // namespace lintrova
