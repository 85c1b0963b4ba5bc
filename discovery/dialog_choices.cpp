// The dialogs' list logic.
#include "discovery/dialog_choices.h"

#include <algorithm>

namespace lintrova::discovery {

// A linear search keeps first-seen order and drops repeats; empty values are never listed.
std::vector<std::string> DistinctValues(const DeviceList& list, Field field) {
  std::vector<std::string> values;
  for (const auto& record : list.Records()) {
    const std::string& value = record[field];
    if (!value.empty() && std::find(values.begin(), values.end(), value) == values.end()) values.push_back(value);
  }
  return values;
}

// Compares whole items after SplitCommaList, so "Lab" is not chosen by "Lab2, Office".
bool WasChosen(std::string_view name, std::string_view rememberedChoice) {
  auto items = SplitCommaList(rememberedChoice);
  return std::find(items.begin(), items.end(), name) != items.end();
}

// No blank is put after each comma; a name that holds a comma itself reads back as two items.
std::string JoinNames(const std::vector<std::string>& names) {
  std::string joined;
  for (const auto& name : names) {
    if (!joined.empty()) joined += ',';
    joined += name;
  }
  return joined;
}

DeviceKey KeyOf(const DeviceRecord& record) { return {record[Field::IpAddress], record[Field::MacAddress]}; }

// Rewrites every flag, so records not chosen become excluded.
void IncludeChosen(DeviceList& list, const std::vector<DeviceKey>& chosen) {
  for (auto& record : list.Records()) {
    record.included = std::find(chosen.begin(), chosen.end(), KeyOf(record)) != chosen.end();
  }
}

}  // namespace lintrova::discovery
