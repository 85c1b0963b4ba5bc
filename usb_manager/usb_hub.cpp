/*
 * Owns the shared device table and a udev monitor thread. Device manager objects register their
 * EventSource with it, and port objects ask it to turn a number into a device. The monitor thread
 * and the callers of List and Find all work on numbers_ under mutex_, and events are raised while
 * that lock is held. The hub ends with its last shared_ptr holder, when the destructor wakes and
 * joins the monitor thread.
 */
#include "usb_manager/usb_hub.h"

#include <fcntl.h>
#include <libudev.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "usb_manager/udev_devices.h"

namespace lintrova::usbmanager {

// `current` holds the hub weakly, so the hub ends with its last object and the next Get builds a
// fresh one with a new enumeration. The static mutex keeps two first callers from building two
// hubs.
std::shared_ptr<UsbHub> UsbHub::Get() {
  static std::mutex made;
  static std::weak_ptr<UsbHub> current;
  std::lock_guard lock(made);
  if (auto hub = current.lock()) return hub;
  std::shared_ptr<UsbHub> hub(new UsbHub());
  current = hub;
  return hub;
}

UsbHub::UsbHub() {
  // The monitor listens before the first enumeration, so that no device
  // plugged in between is missed.
  StartMonitor();
  // The monitor thread may already be applying an event. Whichever goes first, the other finds the
  // device already numbered.
  std::lock_guard lock(mutex_);
  numbers_.Reconcile(EnumerateUsbSerialDevices());
}

// After any setup failure, no thread starts and the hub works by enumeration alone.
void UsbHub::StartMonitor() {
  udev_ = udev_new();
  udev_monitor* monitor = udev_ ? udev_monitor_new_from_netlink(udev_, "udev") : nullptr;
  if (!monitor || udev_monitor_filter_add_match_subsystem_devtype(monitor, "tty", nullptr) < 0 ||
      udev_monitor_enable_receiving(monitor) < 0 || ::pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) {
    // No hot-plug events: each listing still reads the devices afresh.
    if (monitor) udev_monitor_unref(monitor);
    return;
  }
  monitor_ = std::thread([this, monitor] { MonitorLoop(monitor); });
}

UsbHub::~UsbHub() {
  if (monitor_.joinable()) {
    (void)!::write(wake_[1], "x", 1);
    monitor_.join();
  }
  for (int fd : wake_)
    if (fd >= 0) ::close(fd);
  if (udev_) udev_unref(udev_);
}

void UsbHub::MonitorLoop(udev_monitor* monitor) {
  const int fd = udev_monitor_get_fd(monitor);
  while (true) {
    pollfd fds[2] = {{fd, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (fds[1].revents) break;
    if (!(fds[0].revents & POLLIN)) continue;
    udev_device* device = udev_monitor_receive_device(monitor);
    if (!device) continue;
    const char* action = udev_device_get_action(device);
    const char* syspath = udev_device_get_syspath(device);
    if (action && syspath && IsUsbSerialName(udev_device_get_sysname(device))) {
      std::lock_guard lock(mutex_);
      if (std::strcmp(action, "add") == 0) {
        // Add gives nothing for a known device, so a device already numbered by an enumeration
        // raises no event.
        if (auto found = DescribeDevice(device); found && numbers_.Add(*found))
          RaiseAll(usb::kDeviceListChanged, nullptr);
      } else if (std::strcmp(action, "remove") == 0) {
        // The number text lives until the end of the statement, so a sink may use it only during
        // its call.
        if (const auto number = numbers_.Remove(syspath))
          RaiseAll(usb::kDeviceRemoved, std::to_string(*number).c_str());
      }
    }
    udev_device_unref(device);
  }
  udev_monitor_unref(monitor);
}

// Called with mutex_ held, so managers_ cannot change while events are raised.
void UsbHub::RaiseAll(int eventId, const char* argument) {
  for (EventSource* events : managers_) events->Raise(eventId, argument);
}

std::vector<usb::Device> UsbHub::List() {
  // Enumerated under the lock, so that libudev is never working for the
  // monitor thread and for this one at once (each has its own context, but
  // the file descriptors they open and close are shared by the process).
  std::lock_guard lock(mutex_);
  std::vector<FoundDevice> present = EnumerateUsbSerialDevices();
  numbers_.Reconcile(present);
  return numbers_.List();
}

// A number missing from the table triggers one fresh List before giving up, so a device plugged in
// without an event is still found. The lock is released around List, which takes it itself.
std::optional<FoundDevice> UsbHub::Find(int number) {
  {
    std::lock_guard lock(mutex_);
    if (const FoundDevice* d = numbers_.Find(number)) return *d;
  }
  List();
  std::lock_guard lock(mutex_);
  if (const FoundDevice* d = numbers_.Find(number)) return *d;
  return std::nullopt;
}

void UsbHub::AddManager(EventSource* events) {
  std::lock_guard lock(mutex_);
  managers_.push_back(events);
}

void UsbHub::RemoveManager(EventSource* events) {
  std::lock_guard lock(mutex_);
  managers_.erase(std::remove(managers_.begin(), managers_.end(), events), managers_.end());
}

}  // namespace lintrova::usbmanager
