// The USB kind of connection (kind 4): the program side of the USB device
// manager contract (usb_contract.h). It creates the device manager and port
// objects by program identifier through the component mechanism, lists the
// attached devices for the USB page, opens a port on the chosen device,
// writes to it, and takes the component's events.
//
// The component raises its events on threads of its own; the sinks here only
// post them (UM_USB_EVENT) to the terminal view's queue, so that every event
// is handled on the window thread like the other connections' requests: the
// list refresh of an open USB page, the data of the open port (to the
// response side), and the detach rules (usb_detach_rules.h). A port event
// carries the number of the opening it belongs to, so that an event still
// queued from a port closed since is dropped.
//
// After a detach found from the data (a removal notice and a full block),
// the port is closed 250 ms later: a short-lived thread waits, then posts the
// close to the window thread. Close and the destructor end that thread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "settings/connection_parameters.h"
#include "settings/connection_state.h"
#include "connections/link_hooks.h"
#include "connections/usb_contract.h"
#include "connections/usb_detach_rules.h"
#include "connections/usb_device_source.h"
#include "platform/component_host.h"
#include "platform/profile_store.h"
#include "platform/request_queue.h"
#include "platform/error_sink.h"
#include "traffic/pane_output.h"
#include "traffic/traffic_sink.h"

namespace lintrova {

class UsbConnection final : public UsbLink, public UsbDeviceSource {
 public:
  struct Collaborators {
    ProfileStore& profile;  // "ConnectStartup", the line settings, the "Components" section
    TrafficSink& traffic;
    WindowStatus& status;
    ErrorSink& errors;       // what failed, for the front end to show
    RequestQueue& requests;  // the terminal view's queue
    ConnectionState& state;  // the connection manager's flags
  };

  static constexpr std::chrono::milliseconds kDelayedClose{250};
  // lParam of the UM_USB_EVENT that carries the delayed close.
  static constexpr std::intptr_t kCloseRequest = -1;

  UsbConnection(ConnectionParameters& parameters, const Collaborators& with);
  ~UsbConnection() override;
  UsbConnection(const UsbConnection&) = delete;
  UsbConnection& operator=(const UsbConnection&) = delete;

  // UsbLink: connect of kind 4, the write path, teardown, the events.
  bool Connect() override;
  bool Write(const char* data, size_t length) override;
  void Close() override;
  bool HandleEvent(const Request& request) override;

  // UsbDeviceSource: the USB page.
  std::vector<usb::Device> ListDevices(std::string* reason) override;
  void WatchDeviceList(std::function<void()> changed) override;
  std::string LineSettingsText() const override;

  bool PortOpen() const { return port_ != nullptr && !detached_; }
  int OpenDevice() const { return openNumber_; }

 private:
  bool EnsureDeviceManager(std::string* reason);
  bool OpenPort(int number, std::string* reason);
  // `number`: the device that would not open, -1 when none was chosen.
  bool Fail(const std::string& text, int number);
  void SetStatusAndTitle(const std::string& text);
  bool OnManagerEvent(const Request& request);
  bool OnPortData();
  // The open device is gone: "Disconnected", the flags reset, the port
  // closed now or after kDelayedClose, then the message.
  void Detach(bool closeNow, const std::string& reason, const char* what);
  void StartDelayedClose();
  void StopDelayedClose();

  ConnectionParameters& parameters_;
  Collaborators with_;
  // Window thread only, like everything below but the delayed-close fields.
  std::unique_ptr<ComponentObject> manager_;
  std::unique_ptr<ComponentObject> port_;
  std::intptr_t portOpening_ = 0;  // numbers the openings, from 1
  int openNumber_ = -1;
  bool detached_ = false;  // the device went; the port waits for its close
  UsbDetachRules rules_;
  std::function<void()> listWatcher_;

  std::thread closer_;
  std::mutex closerMutex_;
  std::condition_variable closerWake_;
  bool closerCancelled_ = false;  // guarded by closerMutex_
};

}  // namespace lintrova
