// What the control's three dialogs remember between invocations and the
// list logic behind them, without widgets: the names a filter list offers,
// which remembered names come ticked, and how the chosen rows become the
// query result.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "discovery/device_list.h"

namespace lintrova::discovery {

// The sort columns of the selection lists, in the order of kSelectColumns and
// of the detect dialog's "Sort By" drop-down.
inline constexpr const char* kSortColumns[] = {"IP Address", "Name", "Model Name", "Location"};

struct DialogSettings {
  // "Add Subnet:" and "IP Address Range:" start unticked: ticked with empty
  // address fields they would refuse the first OK.
  bool subnetOn = false;
  std::string subnet;
  bool rangeOn = false;
  std::string rangeFrom;
  std::string rangeTo;
  bool locationOn = true;
  std::string locations;  // the comma-joined choice of the last OK
  bool modelOn = true;
  std::string models;
  int sortColumn = 0;
  bool ascending = true;
};

// The distinct non-empty values of `field`, in list order.
std::vector<std::string> DistinctValues(const DeviceList& list, Field field);

// Whether `name` was part of the remembered comma-joined choice (a whole
// item, not a part of a longer name).
bool WasChosen(std::string_view name, std::string_view rememberedChoice);

// The names joined with commas, as the filtered query reads them.
std::string JoinNames(const std::vector<std::string>& names);

struct DeviceKey {
  std::string ip;
  std::string mac;
  bool operator==(const DeviceKey&) const = default;
};

DeviceKey KeyOf(const DeviceRecord& record);

// Sets the included flag of every record: on exactly for the chosen ones
// (matched by address and MAC).
void IncludeChosen(DeviceList& list, const std::vector<DeviceKey>& chosen);

}  // namespace lintrova::discovery
