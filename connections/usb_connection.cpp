/*
 * Drives a USB connection through two component objects. The device manager is created once and
 * kept; it lists devices and reports plug and removal events. A port is created anew on each open;
 * it selects a device, opens it, and reads and writes hex-encoded bytes. Component events arrive
 * only as posted requests, and HandleEvent routes them by wParam: 0 for the manager, and the
 * current opening's number for a port. Connect picks and opens the device and reports failures
 * through Fail, while a detected removal goes through Detach, which closes the port at once or
 * through a short-lived closer thread.
 */
#include "connections/usb_connection.h"

#include <cerrno>

#include "settings/line_settings.h"
#include "settings/settings_table.h"
#include "connections/connection_error.h"
#include "connections/messages.h"
#include "connections/usb_messages.h"

namespace lintrova {

namespace {

// Only the first "%i" is replaced, so "Device %i" with 3 gives "Device 3"; a format without it
// comes back unchanged.
std::string WithNumber(std::string_view format, int number) {
  std::string text(format);
  if (const size_t at = text.find("%i"); at != std::string::npos) text.replace(at, 2, std::to_string(number));
  return text;
}

// The component's own result text wins; an absent or empty value falls back to the given text.
std::string ReasonOf(const ComponentCallResult& result, const char* fallback) {
  return result.value && !result.value->empty() ? *result.value : std::string(fallback);
}

// The sinks run on the component's threads: they only post.
ComponentObject::EventSink PostingSink(RequestQueue& requests, std::intptr_t source) {
  // The lambda holds a reference to the queue, so the queue must outlive the advise. A null event
  // argument is posted as an empty text, and `source` is 0 for the manager or the opening number
  // for a port.
  return [&requests, source](int eventId, const char* argument) {
    requests.Post(Request{UM_USB_EVENT, source, eventId, argument ? argument : ""});
  };
}

}  // namespace

UsbConnection::UsbConnection(ConnectionParameters& parameters, const Collaborators& with)
    : parameters_(parameters), with_(with) {}

UsbConnection::~UsbConnection() {
  // Close joins any delayed-close thread, then unadvises and closes the port before the manager is
  // released.
  Close();
  manager_.reset();  // unadvises before the queue it posts to may go
}

bool UsbConnection::EnsureDeviceManager(std::string* reason) {
  // The manager is created at most once and shared by listing and every open; a failed creation
  // leaves it null, so the next call tries again.
  if (manager_) return true;
  manager_ = CreateComponent(with_.profile, usb::kDeviceManagerProgramId, usb::kDefaultLibrary, reason);
  if (!manager_) return false;
  // A component without events still lists and opens; the page then shows
  // the list of the moment it was opened.
  manager_->Advise(PostingSink(with_.requests, 0));
  return true;
}

std::vector<usb::Device> UsbConnection::ListDevices(std::string* reason) {
  if (!EnsureDeviceManager(reason)) return {};
  const ComponentCallResult result = manager_->Invoke(usb::kGetDeviceList);
  if (!result.Ok()) {
    if (reason) *reason = ReasonOf(result, "The USB device manager could not list the devices.");
    return {};
  }
  // An Ok result with no value parses as an empty list, not as an error.
  return usb::ParseDeviceList(result.value.value_or(""));
}

// Replaces any earlier watcher; with an empty function, OnManagerEvent skips the call.
void UsbConnection::WatchDeviceList(std::function<void()> changed) { listWatcher_ = std::move(changed); }

// Reads the stored RS-232 indexes from the profile, whereas OpenPort sends the in-memory
// parameters_.line.
std::string UsbConnection::LineSettingsText() const {
  LineSettings line;
  line.baudIndex = GetSetting(with_.profile, settings::Baudrate);
  line.parityIndex = GetSetting(with_.profile, settings::Parity);
  line.dataBitsIndex = GetSetting(with_.profile, settings::Databits);
  line.stopBitsIndex = GetSetting(with_.profile, settings::Stopbits);
  line.handshakeIndex = GetSetting(with_.profile, settings::Handshake);
  return lintrova::LineSettingsText(line);
}

bool UsbConnection::OpenPort(int number, std::string* reason) {
  // Closing first keeps at most one port and stops the old port's delayed close.
  Close();
  if (!EnsureDeviceManager(reason)) return false;
  port_ = CreateComponent(with_.profile, usb::kPortProgramId, usb::kDefaultLibrary, reason);
  if (!port_) return false;
  // The opening number is raised before advising, so this port's events carry a tag no earlier
  // port used.
  ++portOpening_;
  port_->Advise(PostingSink(with_.requests, portOpening_));
  // Devices that need a speed (USB serial adapters) take the RS-232 page's
  // line settings; a component without such devices does not know the call.
  port_->Invoke(usb::kSetLineSettings, {lintrova::LineSettingsText(parameters_.line)});
  ComponentCallResult result = port_->Invoke(usb::kSelectDevice, {std::to_string(number)});
  // Open is tried only after the select succeeded; either failure drops the new port and leaves
  // port_ null.
  if (result.Ok()) result = port_->Invoke(usb::kOpenMethod);
  if (!result.Ok()) {
    if (reason) *reason = ReasonOf(result, "The USB device manager did not open the device.");
    port_.reset();
    return false;
  }
  // On success the device is recorded, any earlier detach is cleared, and the detach rules start
  // afresh.
  openNumber_ = number;
  detached_ = false;
  rules_.Reset();
  return true;
}

bool UsbConnection::Connect() {
  // This is a reference, so choosing device 0 or going back to -1 below changes the stored choice
  // itself.
  int& selected = parameters_.usbDevice;
  if (selected < 0) {
    // Nothing chosen: only a start-up connect or a session just loaded
    // takes the first device.
    if (GetSetting(with_.profile, settings::ConnectStartup) == 0 && !parameters_.usbSessionLoaded)
      return Fail(std::string(messages::kUsbNoDevice.text), -1);
    // The loaded flag is used up here, so a later manual connect with no choice fails with the
    // no-device text.
    parameters_.usbSessionLoaded = false;
    selected = 0;
    std::string reason;
    // The list is fetched only for its reason text. A manager that cannot list fails the connect,
    // while an empty list with no reason still goes on to open device 0.
    ListDevices(&reason);
    if (!reason.empty() || !OpenPort(selected, &reason)) {
      // Going back to -1 makes the next connect take the same no-choice path; the message names
      // device 0.
      selected = -1;
      return Fail(FormatMessageArgs(messages::kUsbOpenFailed.text, {"0", reason}), 0);
    }
  } else if (std::string reason; !OpenPort(selected, &reason)) {
    return Fail(FormatMessageArgs(messages::kUsbOpenFailed.text, {std::to_string(selected), reason}), selected);
  }
  // For device 2, the connected text gets 2 in place of %i on both the status line and the title.
  SetStatusAndTitle(WithNumber(messages::kUsbConnected.text, selected));
  return true;
}

namespace {

// The peer of a USB error: the device by its number in the device list.
std::string UsbPeer(int number) { return number < 0 ? std::string() : "USB device " + std::to_string(number); }

}  // namespace

// Clears connectionMade and reports a warning that carries ENODEV only for -1 (errno 0 otherwise),
// then posts UM_CONNECTION_SETUP. It always returns false, so callers can return its result
// directly.
bool UsbConnection::Fail(const std::string& text, int number) {
  SetStatusAndTitle(std::string(messages::kStatusDisconnected.text));
  with_.state.connectionMade = false;
  with_.errors.Report(ConnectionError(messages::kUsbOpenFailed, text, ErrorSeverity::Warning, UsbPeer(number), "open",
                                      number < 0 ? ENODEV : 0));
  with_.requests.Post(UM_CONNECTION_SETUP);
  return false;
}

void UsbConnection::SetStatusAndTitle(const std::string& text) {
  with_.status.SetStatusText(0, text);
  with_.status.SetTitle(FormatMessage(messages::kTitleFormat.text, text));
}

bool UsbConnection::Write(const char* data, size_t length) {
  // Nothing is written once detached or with no port; a failed write detaches and closes the port
  // at once.
  if (!port_ || detached_) return false;
  const ComponentCallResult result = port_->Invoke(usb::kWriteMethod, {usb::HexFromBytes({data, length})});
  if (result.Ok()) return true;
  Detach(true, ReasonOf(result, "The device took no data."), "write to");
  return false;
}

void UsbConnection::Close() {
  // The closer thread is stopped even with no port open, so no closer outlives a Close.
  StopDelayedClose();
  if (!port_) return;
  port_->Unadvise();
  port_->Invoke(usb::kCloseMethod);
  port_.reset();
  // Resetting openNumber_ to -1 and detached_ to false returns the object to its unopened state.
  openNumber_ = -1;
  detached_ = false;
  with_.state.ResetPerConnectionFlags();
}

bool UsbConnection::HandleEvent(const Request& request) {
  // Returns true only when this event detached the device. A wParam of 0 is the manager's tag; any
  // other must match the current opening, so events from a port closed since are dropped.
  if (request.wParam == 0) return OnManagerEvent(request);
  if (request.wParam != portOpening_ || !port_) return false;  // from a port closed since
  // The delayed close is honoured only for the opening that started it.
  if (request.lParam == kCloseRequest) {
    Close();
    return false;
  }
  // Once detached, data events are ignored while the port waits for its close.
  if (request.lParam != usb::kDataAvailable || detached_) return false;
  return OnPortData();
}

bool UsbConnection::OnManagerEvent(const Request& request) {
  // Both list events run the page's watcher, but only a removal can detach, and only while a port
  // is open and attached.
  if (request.lParam != usb::kDeviceListChanged && request.lParam != usb::kDeviceRemoved) return false;
  if (listWatcher_) listWatcher_();
  if (request.lParam != usb::kDeviceRemoved || !port_ || detached_) return false;
  // A notice that names a device detaches only if it is the open one. A notice without a number
  // detaches only right after a read of exactly 4096 bytes.
  if (!rules_.OnRemovalNotice(usb::ParseDeviceNumber(request.text.c_str()), openNumber_)) return false;
  Detach(true, {}, "read from");
  return true;
}

bool UsbConnection::OnPortData() {
  // A failed read, or a reply that is not even hexadecimal, detaches and closes the port at once.
  const ComponentCallResult result = port_->Invoke(usb::kReadMethod);
  std::optional<std::string> bytes;
  if (result.Ok()) bytes = usb::BytesFromHex(result.value.value_or(""));
  if (!bytes) {
    // A port that cannot be read any more has lost its device.
    Detach(true,
           result.Ok() ? "The USB device manager sent data that is not a byte array."
                       : ReasonOf(result, "The device can no longer be read."),
           "read from");
    return true;
  }
  // An empty read is not data and leaves the rule state untouched.
  if (bytes->empty()) return false;
  // After a notice without a number, a 4096-byte read is not shown and detaches. Without such a
  // notice it is shown and remembered for a later notice.
  const UsbDetachRules::DataVerdict verdict = rules_.OnData(bytes->size());
  if (verdict.detached) {
    // With closeNow false, the port stays open and is closed kDelayedClose later by the request
    // the closer thread posts.
    Detach(false, {}, "read from");
    return true;
  }
  with_.traffic.ShowResponse(bytes->data(), bytes->size());
  return false;
}

void UsbConnection::Detach(bool closeNow, const std::string& reason, const char* what) {
  // Taken before Close resets openNumber_ to -1, so the report still names the device.
  const int number = openNumber_;
  SetStatusAndTitle(std::string(messages::kStatusDisconnected.text));
  with_.state.ResetPerConnectionFlags();
  with_.state.disconnected = true;  // connection-made stays set: Reconnect is offered
  detached_ = true;
  if (closeNow) Close();
  else StartDelayedClose();
  std::string text(messages::kUsbDisconnected.text);
  // A given reason follows the fixed text after a blank line; every detach reports ENODEV as an
  // error.
  if (!reason.empty()) text += "\n\n" + reason;
  with_.errors.Report(ConnectionError(messages::kUsbDisconnected, std::move(text), ErrorSeverity::Error,
                                      UsbPeer(number), what, ENODEV));
}

void UsbConnection::StartDelayedClose() {
  // Any earlier closer is joined, and the flag is cleared under the mutex before the new thread
  // can read it.
  StopDelayedClose();
  {
    std::lock_guard lock(closerMutex_);
    closerCancelled_ = false;
  }
  // The thread captures the opening number at its start, so HandleEvent drops its request if
  // another port has been opened since.
  closer_ = std::thread([this, opening = portOpening_] {
    std::unique_lock lock(closerMutex_);
    // wait_for with a predicate returns true when cancelled, even if the cancel came before the
    // wait began. It returns false after 250 ms without a cancel, and only then is the close
    // posted.
    if (closerWake_.wait_for(lock, kDelayedClose, [this] { return closerCancelled_; })) return;
    with_.requests.Post(Request{UM_USB_EVENT, opening, kCloseRequest, {}});
  });
}

void UsbConnection::StopDelayedClose() {
  // Does nothing when no closer runs. Otherwise it sets the flag under the mutex, wakes the thread
  // and joins it, so the thread either has posted already or returns without posting.
  if (!closer_.joinable()) return;
  {
    std::lock_guard lock(closerMutex_);
    closerCancelled_ = true;
  }
  closerWake_.notify_all();
  closer_.join();
}

}  // namespace lintrova
