// The connection manager: the one active connection of the program, its
// kind, its two serial ports, its state flags and the write path through
// which every outgoing byte leaves (WriteBytes).
//
// Connecting and tearing down happen on the window thread in answer to
// requests (UM_CONNECT, UM_SERIAL_EVENT, UM_USB_EVENT, UM_VIEW_NOTIFY); HandleRequest takes
// them from the front end's loop. The serial listener threads read the
// ports and hand the bytes to the TrafficSink themselves, in 129-byte pieces
// (so the sink must accept calls from other threads, as it does from the
// socket readers); that is the one way serial bytes arrive. Other port
// events and a hung-up line are posted. Traffic leaves only through the TrafficSink, the status
// line and title through WindowStatus, errors (as values: the port or peer,
// the system's reason, what was being done) through an ErrorSink.
//
// The TCP/IP and USB kinds plug in through SocketLink and UsbLink
// (link_hooks.h); without them those kinds report that they are not
// available.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "settings/connection_parameters.h"
#include "settings/connection_state.h"
#include "commands/outgoing_link.h"
#include "connections/device_identity.h"
#include "connections/device_return_watch.h"
#include "connections/link_hooks.h"
#include "connections/serial_device_info.h"
#include "connections/serial_window.h"
#include "platform/profile_store.h"
#include "platform/request_queue.h"
#include "platform/error_sink.h"
#include "traffic/pane_output.h"
#include "traffic/traffic_sink.h"

namespace lintrova {

struct MessageText;

// The events of a wait for a serial device, all posted as
// UM_SERIAL_DEVICE_BACK with one of these as lParam.
inline constexpr std::intptr_t kDeviceBack = 0;       // the watch: the device is there again
inline constexpr std::intptr_t kDeviceDifferent = 1;  // the watch: another device is there (text: the message)
inline constexpr std::intptr_t kDeviceWaitEnded = 2;  // the manager: the wait is over, back or closed

class ConnectionManager : public OutgoingLink {
 public:
  struct Collaborators {
    ProfileStore& profile;  // "CommType" is stored here; its section "Ports" maps COM names
    TrafficSink& traffic;
    WindowStatus& status;
    ErrorSink& errors;       // what failed, for the front end to show
    RequestQueue& requests;  // the terminal view's queue
  };

  // The pieces in which the serial listeners hand bytes to the record.
  static constexpr size_t kSerialReadSize = 129;

  ConnectionManager(ConnectionParameters& parameters, const Collaborators& with,
                    SerialTiming& timing = DefaultSerialTiming());
  ~ConnectionManager();
  ConnectionManager(const ConnectionManager&) = delete;
  ConnectionManager& operator=(const ConnectionManager&) = delete;

  // UM_CONNECT, UM_SERIAL_EVENT, UM_SERIAL_DEVICE_BACK, UM_USB_EVENT and
  // UM_VIEW_NOTIFY (1, 512); false for any other request. The end of a
  // wait (kDeviceWaitEnded) is left to others: a script held meanwhile
  // takes it.
  bool HandleRequest(const Request& request);

  // Connects with the stored parameters (UM_CONNECT).
  void Connect(int kind);
  // A serial port event (UM_SERIAL_EVENT): a hung-up line. Data never
  // comes this way; the listeners record it themselves.
  void OnSerialEvent(std::intptr_t wParam, std::intptr_t lParam);
  // UM_VIEW_NOTIFY (1, 512): status "Disconnected", then teardown.
  void ShowDisconnectedAndTearDown();
  // Closes every connection and sets the disconnected flag. After
  // Disconnect the sockets close in order; otherwise they are reset.
  void TearDown();
  // Before a final teardown (the program is told to stop): lets the serial
  // listeners take what the ports still hold until both stay quiet for
  // `quietMs`, at most `limitMs` in all, then stops them, so no byte that
  // reached the port is lost. Bytes still on their way through the kernel
  // arrive within the quiet time.
  void DrainSerialPorts(uint32_t quietMs = 50, uint32_t limitMs = 2000);

  // Menu commands and their enabling.
  void Disconnect();
  bool CanDisconnect() const;
  void Reconnect();
  bool CanReconnect() const;
  // Modem lines and break on the open serial port (the first one in
  // Rarura mode), an extension of ours. An empty text on success, else the
  // reason in the user's words ("COM5 has no modem lines: ...").
  enum class ModemAction { DtrOn, DtrOff, RtsOn, RtsOff, Break };
  std::optional<SystemError> DriveModemLine(ModemAction action);
  void ToggleRtsLow();
  bool CanToggleRtsLow() const;

  // The one write path; nothing is written while no connection is made.
  // True when all the bytes were handed to the connection; `written` tells
  // how many were (a prefix), so that only those are echoed as sent. A
  // serial write is bounded by the line's time-outs.
  bool WriteBytes(const char* data, size_t length, size_t* written = nullptr) override;
  // Bytes that writes could not hand to the device during this run.
  uint64_t UnwrittenBytes() const { return unwrittenBytes_; }
  // A typed character's own path: one byte to the first serial port, the
  // first socket or the USB link, whatever the connection-made flag says.
  bool WriteTypedByte(char ch) override;
  // True when a typed character has somewhere to go (the first port is
  // open, the first socket is valid, or the kind is USB).
  bool TypedPathOpen() const override;
  bool CanSend() const override;

  ConnectionState& state() { return state_; }
  const ConnectionState& state() const override { return state_; }
  CommType Kind() const override { return parameters_.type; }
  const ConnectionParameters& Parameters() const { return parameters_; }
  CSerialWnd& FirstPort() { return first_; }
  CSerialWnd& SecondPort() { return second_; }

  // True while a serial device that went away is waited for.
  bool WaitingForDevice() const { return returnWatch_ != nullptr; }
  // Where stable device names are looked up (tests give their own).
  void SetDeviceTree(SerialDeviceTree tree) { deviceTree_ = std::move(tree); }

  void SetSocketLink(SocketLink* link) { socket_ = link; }
  void SetUsbLink(UsbLink* link) { usb_ = link; }

 private:
  void ConnectSerial(bool rarura);
  // Opens and configures one port; returns the message of the failing step,
  // or null.
  const MessageText* OpenPort(CSerialWnd& port, const std::string& name, std::intptr_t index);
  static std::string FailureReason(const MessageText& failed, const CSerialWnd& port);
  void FailSerial(const MessageText& message, const std::string& portName, const std::string& reason, int error);
  void ConnectLink(CommType kind);
  void Succeeded(const std::string& connectedText);
  void SetStatusAndTitle(const std::string& text);
  // An open port hung up or failed: show it, tear down, offer Reconnect.
  void DeviceGone(const std::string& portName, serial::Error error, const char* what);
  // With automatic reconnect: close the ports, say what is waited for and
  // watch for the devices by their stable names.
  void WaitForDevice(const std::string& portName);
  void WatchForReturn(bool lookAtOnce);
  void StopWatching();
  // UM_SERIAL_DEVICE_BACK: reopen the ports and mark the gap.
  void OnDeviceBack();
  // What differs between the device now at return path `index` and the one
  // that went away; "" when it is the same one or none is there.
  std::string Difference(size_t index) const;
  void ShowDifferent(const std::string& text);
  std::string ConnectedText() const;
  // The session's end marker in the panes, once.
  void MarkSessionEnd();
  bool WriteUsb(const char* data, size_t length);
  bool WriteSerial(CSerialWnd& port, const std::string& name, const char* data, size_t length, size_t& written);

  ConnectionParameters& parameters_;
  Collaborators with_;
  SerialTiming& timing_;
  ConnectionState state_;
  CSerialWnd first_;
  CSerialWnd second_;
  SocketLink* socket_ = nullptr;
  UsbLink* usb_ = nullptr;
  uint64_t unwrittenBytes_ = 0;  // window thread only
  // When a listener last handed bytes on (steady clock ticks; written by
  // the listener threads, read by DrainSerialPorts).
  std::atomic<std::chrono::steady_clock::rep> lastSerialDelivery_{0};
  // A session is open in the panes: its start was marked there, so the
  // teardown marks its end (window thread).
  bool sessionOpen_ = false;
  // The user asked to disconnect: the next teardown is a normal end.
  bool closeInOrder_ = false;
  SerialDeviceTree deviceTree_ = SerialDeviceTree::FromEnvironment();
  // While waiting for a device (window thread): the paths to reopen, one
  // per port, and when the device went away.
  std::unique_ptr<DeviceReturnWatch> returnWatch_;
  std::vector<std::string> returnPaths_;
  std::vector<std::string> returnPorts_;  // the port names they stand for (read by the watch thread)
  // The stable name of each port's device and the device's identity at
  // that name, found when it was opened (window thread; the watch thread
  // reads them only while the window thread waits in StopWatching).
  std::string stableNames_[2];
  DeviceIdentity identities_[2];
  std::string shownDifference_;  // the last "is now a different device" said in this wait
  std::chrono::steady_clock::time_point gapStart_;
};

}  // namespace lintrova
