/*
 * Keeps the table that maps small numbers to plugged-in devices by syspath. Reconcile feeds it
 * from full enumerations, and Add and Remove feed it from hot-plug events. announcedGone_ holds
 * syspaths whose removal came by event, so an enumeration that still shows them does not number
 * them again.
 */
#include "usb_manager/device_numbers.h"

namespace lintrova::usbmanager {

// Scans up from 0: with numbers 0, 1 and 3 held, it returns 2.
int DeviceNumbers::LowestFree() const {
  int number = 0;
  while (byNumber_.count(number)) ++number;
  return number;
}

// Example: with table {0: A, 1: B} and an enumeration showing B and C, A is dropped, B keeps 1
// with its name refreshed, and C takes 0. New devices take numbers in the order of `present`.
bool DeviceNumbers::Reconcile(const std::vector<FoundDevice>& present) {
  bool changed = false;
  std::set<std::string> seen;
  for (const FoundDevice& d : present) seen.insert(d.syspath);
  // An announced removal is forgotten once an enumeration no longer shows the device.
  for (auto it = announcedGone_.begin(); it != announcedGone_.end();)
    it = seen.count(*it) ? std::next(it) : announcedGone_.erase(it);
  for (auto it = byNumber_.begin(); it != byNumber_.end();) {
    if (seen.count(it->second.syspath)) {
      ++it;
    } else {
      it = byNumber_.erase(it);
      changed = true;
    }
  }
  for (const FoundDevice& d : present) {
    if (announcedGone_.count(d.syspath)) continue;
    bool known = false;
    for (auto& [number, held] : byNumber_) {
      if (held.syspath != d.syspath) continue;
      known = true;
      held = d;  // a name read again may have been completed meanwhile
    }
    if (known) continue;
    byNumber_[LowestFree()] = d;
    changed = true;
  }
  return changed;
}

// Nothing when the syspath already holds a number, so a repeated add raises no event. Adding also
// cancels an earlier announced removal.
std::optional<int> DeviceNumbers::Add(const FoundDevice& device) {
  announcedGone_.erase(device.syspath);
  for (const auto& [number, held] : byNumber_)
    if (held.syspath == device.syspath) return std::nullopt;
  const int number = LowestFree();
  byNumber_[number] = device;
  return number;
}

std::optional<int> DeviceNumbers::Remove(const std::string& syspath) {
  // Recorded even for an unknown syspath, so a stale enumeration cannot bring the device back.
  announcedGone_.insert(syspath);
  for (auto it = byNumber_.begin(); it != byNumber_.end(); ++it) {
    if (it->second.syspath != syspath) continue;
    const int number = it->first;
    byNumber_.erase(it);
    return number;
  }
  return std::nullopt;
}

std::vector<usb::Device> DeviceNumbers::List() const {
  std::vector<usb::Device> devices;
  for (const auto& [number, d] : byNumber_) devices.push_back({number, d.name});
  return devices;
}

const FoundDevice* DeviceNumbers::Find(int number) const {
  const auto it = byNumber_.find(number);
  return it == byNumber_.end() ? nullptr : &it->second;
}

}  // namespace lintrova::usbmanager
