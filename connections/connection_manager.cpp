#include "connections/connection_manager.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <thread>

#include "settings/settings_table.h"
#include "connections/connection_error.h"
#include "connections/messages.h"
#include "settings/host_address.h"

namespace lintrova {

using namespace serial;

namespace {

constexpr uint32_t kTeardownPause = 5;

// Index to the value Setup takes; an index outside its table gives -1,
// which Setup refuses.
int DataBitsFromIndex(int i) { return i >= 0 && i <= 3 ? 5 + i : -1; }
int ParityFromIndex(int i) { return i >= 0 && i <= 4 ? i : -1; }
int StopBitsFromIndex(int i) { return i >= 0 && i <= 2 ? i : -1; }

}  // namespace

ConnectionManager::ConnectionManager(ConnectionParameters& parameters, const Collaborators& with, SerialTiming& timing)
    : parameters_(parameters),
      with_(with),
      timing_(timing),
      first_(&with.profile, timing),
      second_(&with.profile, timing) {
  first_.SetErrorSink(&with_.errors);
  second_.SetErrorSink(&with_.errors);
}

ConnectionManager::~ConnectionManager() {
  returnWatch_.reset();  // its thread reads the fields below
  first_.Close();
  second_.Close();
  if (socket_) socket_->Close();
  if (usb_) usb_->Close();
  state_.connectionMade = false;
}

bool ConnectionManager::HandleRequest(const Request& request) {
  switch (request.message) {
    case UM_CONNECT: Connect(static_cast<int>(request.wParam)); return true;
    case UM_SERIAL_EVENT: OnSerialEvent(request.wParam, request.lParam); return true;
    case UM_SERIAL_DEVICE_BACK:
      if (request.lParam == kDeviceBack) OnDeviceBack();
      if (request.lParam == kDeviceDifferent && returnWatch_) ShowDifferent(request.text);
      return request.lParam != kDeviceWaitEnded;
    case UM_USB_EVENT:
      if (usb_ && usb_->HandleEvent(request)) MarkSessionEnd();
      return true;
    case UM_VIEW_NOTIFY:
      if (request.lParam != kNotifyDisconnect) return false;
      ShowDisconnectedAndTearDown();
      return true;
    default: return false;
  }
}

void ConnectionManager::Connect(int kind) {
  if (kind < 0 || kind > 4) {
    with_.errors.Report(ConnectionError(messages::kInvalidEntry, std::string(messages::kInvalidEntry.text),
                                        ErrorSeverity::Warning, {}, "connect", EINVAL));
    return;
  }
  StopWatching();
  parameters_.type = static_cast<CommType>(kind);
  PutSetting(with_.profile, settings::CommType, kind);
  switch (parameters_.type) {
    case CommType::Rs232: ConnectSerial(false); break;
    case CommType::RaruraRs232: ConnectSerial(true); break;
    default: ConnectLink(parameters_.type); break;
  }
}

void ConnectionManager::ConnectSerial(bool rarura) {
  if (!rarura && second_.IsOpen()) second_.Close();  // left from an earlier Rarura connection
  if (const MessageText* failed = OpenPort(first_, parameters_.comPort, 0)) {
    FailSerial(*failed, parameters_.comPort, FailureReason(*failed, first_), ErrnoOf(first_.GetLastError()));
    return;
  }
  if (!rarura) {
    Succeeded(ConnectedText());
    return;
  }
  // A second port that fails ends the attempt like a first one: leaving the
  // first port open would show traffic on a connection that the menus
  // consider not made and that Disconnect could not close.
  if (const MessageText* failed = OpenPort(second_, parameters_.comPort2, 1)) {
    FailSerial(*failed, parameters_.comPort2, FailureReason(*failed, second_), ErrnoOf(second_.GetLastError()));
    return;
  }
  Succeeded(ConnectedText());
}

std::string ConnectionManager::ConnectedText() const {
  const std::string line = LineSettingsText(parameters_.line);
  if (parameters_.type == CommType::RaruraRs232)
    return FormatMessageArgs(messages::kStatusConnectedRarura.text, {parameters_.comPort, parameters_.comPort2, line});
  return FormatMessageArgs(messages::kStatusConnectedSerial.text, {parameters_.comPort, line});
}

const MessageText* ConnectionManager::OpenPort(CSerialWnd& port, const std::string& name, std::intptr_t index) {
  if (port.IsOpen()) port.Close();
  // The listener reads and records the port's bytes itself, in pieces of
  // the read size; the first Rarura port is shown on the command side.
  const bool toCommandSide = index == 0 && parameters_.type == CommType::RaruraRs232;
  port.SetDataHandler(
      [this, toCommandSide](const char* data, size_t length) {
        lastSerialDelivery_ = std::chrono::steady_clock::now().time_since_epoch().count();
        if (toCommandSide) with_.traffic.EchoCommand(data, length);
        else with_.traffic.ShowResponse(data, length);
      },
      kSerialReadSize);
  if (port.Open(name, &with_.requests, 0, index) != kSuccess) return &messages::kUnableToOpen;
  // Found now, while the device is there: udev removes a by-id link as soon
  // as its device goes, before the hang-up reaches this thread.
  const int slot = index == 0 ? 0 : 1;
  stableNames_[slot] = StableSerialName(port.DevicePath(), deviceTree_);
  identities_[slot] = IdentifyDevice(stableNames_[slot], deviceTree_);
  const LineSettings& l = parameters_.line;
  if (port.Setup(BaudRateOf(l), DataBitsFromIndex(l.dataBitsIndex), ParityFromIndex(l.parityIndex),
                 StopBitsFromIndex(l.stopBitsIndex)) != kSuccess)
    return &messages::kUnableToSetUp;
  if (port.SetupHandshaking(l.handshakeIndex) != kSuccess) return &messages::kUnableToSetHandshake;
  return nullptr;
}

std::string ConnectionManager::FailureReason(const MessageText& failed, const CSerialWnd& port) {
  if (&failed == &messages::kUnableToOpen) return port.OpenFailure();
  if (!port.SetupFailure().empty()) return port.SetupFailure();
  return ErrorText(port.GetLastError());
}

// The specified message first, then the system's reason, so that the user
// learns what to change.
void ConnectionManager::FailSerial(const MessageText& message, const std::string& portName, const std::string& reason,
                                   int error) {
  SetStatusAndTitle(std::string(messages::kStatusDisconnected.text));
  TearDown();
  state_.connectionMade = false;
  std::string text = FormatMessage(message.text, portName);
  if (!reason.empty()) text += "\n\n" + reason;
  const char* what = &message == &messages::kUnableToOpen    ? "open"
                     : &message == &messages::kUnableToSetUp ? "set up"
                                                             : "set the handshake of";
  with_.errors.Report(ConnectionError(message, std::move(text), ErrorSeverity::Warning, portName, what, error));
  with_.requests.Post(UM_CONNECTION_SETUP);
}

void ConnectionManager::ConnectLink(CommType kind) {
  const bool usb = kind == CommType::Usb;
  const bool available = usb ? usb_ != nullptr : socket_ != nullptr;
  if (!available) {
    SetStatusAndTitle(std::string(messages::kStatusDisconnected.text));
    state_.connectionMade = false;
    state_.disconnected = true;
    with_.errors.Report(ConnectionError(messages::kKindNotAvailable,
                                        FormatMessage(messages::kKindNotAvailable.text, CommTypeName(kind)),
                                        ErrorSeverity::Warning, {}, "connect", ENOTSUP));
    return;
  }
  // The link sets its own status texts and shows its own messages.
  const bool connected = usb ? usb_->Connect() : socket_->Connect(kind);
  if (connected) {
    state_.connectionMade = true;
    state_.disconnected = false;
    sessionOpen_ = true;  // the telnet link marked the start itself
    if (usb) with_.traffic.ShowMarker(CommTypeName(kind));
  } else {
    state_.connectionMade = false;
    state_.disconnected = true;
  }
}

void ConnectionManager::Succeeded(const std::string& connectedText) {
  SetStatusAndTitle(parameters_.label.empty() ? connectedText : parameters_.label);
  state_.connectionMade = true;
  state_.disconnected = false;
  with_.traffic.ShowMarker(connectedText);
  sessionOpen_ = true;
}

void ConnectionManager::SetStatusAndTitle(const std::string& text) {
  with_.status.SetStatusText(0, text);
  with_.status.SetTitle(FormatMessage(messages::kTitleFormat.text, text));
}

void ConnectionManager::ShowDisconnectedAndTearDown() {
  SetStatusAndTitle(std::string(messages::kStatusDisconnected.text));
  TearDown();
}

void ConnectionManager::TearDown() {
  StopWatching();
  state_.ResetPerConnectionFlags();
  timing_.Pause(kTeardownPause);
  state_.disconnected = true;
  if (socket_) {
    if (closeInOrder_) socket_->CloseInOrder();
    else socket_->Close();
  }
  closeInOrder_ = false;
  if (first_.IsOpen()) {
    first_.Close();
    timing_.Pause(kTeardownPause);
  }
  if (second_.IsOpen()) {
    second_.Close();
    timing_.Pause(kTeardownPause);
  }
  if (usb_) usb_->Close();
  MarkSessionEnd();
  if (socket_) socket_->ReportEnd();
}

void ConnectionManager::MarkSessionEnd() {
  if (!sessionOpen_) return;
  sessionOpen_ = false;
  with_.traffic.ShowMarker(messages::kStatusDisconnected.text);
}

bool ConnectionManager::WriteUsb(const char* data, size_t length) {
  if (usb_->Write(data, length)) return true;
  if (state_.disconnected) MarkSessionEnd();  // the write found the device gone
  return false;
}

// A port event other than data (the listener reads and records the data
// itself, see OpenPort): a line that hung up or failed ends the session or
// starts the wait for the device.
void ConnectionManager::OnSerialEvent(std::intptr_t wParam, std::intptr_t lParam) {
  const uint32_t errors = CSerialWnd::ErrorsOf(wParam);
  const bool rarura = parameters_.type == CommType::RaruraRs232;
  if (parameters_.type != CommType::Rs232 && !rarura) return;  // a late event of a closed port
  if (errors & kLineIoError) {
    const bool second = lParam == 1;
    DeviceGone(second ? parameters_.comPort2 : parameters_.comPort, serial::SystemError(EIO), "read from");
  }
}

// The listeners go on reading while the ports are watched for quiet, so the
// last bytes reach the record by the same path as every other byte; then
// they stop.
void ConnectionManager::DrainSerialPorts(uint32_t quietMs, uint32_t limitMs) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(limitMs);
  const auto quiet = std::chrono::milliseconds(quietMs);
  const auto started = Clock::now();
  while (Clock::now() < deadline && (first_.IsOpen() || second_.IsOpen())) {
    const auto last = std::max(started, Clock::time_point(Clock::duration(lastSerialDelivery_.load())));
    const bool waiting =
        (first_.IsOpen() && first_.InputQueued() > 0) || (second_.IsOpen() && second_.InputQueued() > 0);
    if (!waiting && Clock::now() - last >= quiet) break;
    std::this_thread::sleep_for(std::min<Clock::duration>(quiet, std::chrono::milliseconds(5)));
  }
  for (CSerialWnd* port : {&first_, &second_})
    if (port->IsOpen()) port->StopListener();
}

// The adapter was unplugged or the line hung up. The ports are closed at
// once (their listeners end rather than spin on a dead descriptor); the
// connection-made flag stays set so that Reconnect is offered.
void ConnectionManager::DeviceGone(const std::string& portName, Error error, const char* what) {
  if (!first_.IsOpen() && !second_.IsOpen()) return;  // already reported
  if (parameters_.autoReconnect) {
    WaitForDevice(portName);
    return;
  }
  SetStatusAndTitle(std::string(messages::kStatusDisconnected.text));
  TearDown();
  with_.errors.Report(ConnectionError(messages::kSerialDeviceGone,
                                      FormatMessageArgs(messages::kSerialDeviceGone.text, {portName, ErrorText(error)}),
                                      ErrorSeverity::Error, portName, what, ErrnoOf(error)));
}

// The connection stays "made" and not "disconnected" while its device is
// away: Disconnect ends the wait, and writes fail quietly as the ports are
// closed. In Rarura both ports are closed and both are waited for, so that
// the two sides come back together.
void ConnectionManager::WaitForDevice(const std::string& portName) {
  returnPaths_.clear();
  const bool rarura = parameters_.type == CommType::RaruraRs232;
  returnPorts_.clear();
  for (int i = 0; i < (rarura ? 2 : 1); ++i) {
    returnPaths_.push_back(stableNames_[i]);
    returnPorts_.push_back(i == 0 ? parameters_.comPort : parameters_.comPort2);
  }
  first_.Close();
  second_.Close();
  gapStart_ = std::chrono::steady_clock::now();
  shownDifference_.clear();
  const std::string text = FormatMessage(messages::kStatusWaitingFor.text, portName);
  SetStatusAndTitle(text);
  with_.traffic.ShowMarker(text);
  WatchForReturn(true);
}

void ConnectionManager::WatchForReturn(bool lookAtOnce) {
  returnWatch_.reset();
  returnWatch_ = std::make_unique<DeviceReturnWatch>(
      returnPaths_, [this] { with_.requests.Post(UM_SERIAL_DEVICE_BACK, 0, kDeviceBack); }, lookAtOnce,
      [this](size_t index) { return Difference(index); },
      [this](const std::string& text) {
        Request r;
        r.message = UM_SERIAL_DEVICE_BACK;
        r.lParam = kDeviceDifferent;
        r.text = text;
        with_.requests.Post(std::move(r));
      });
}

// A wait that ends for whatever reason says so, so that a script held
// while the device was away goes on (and finds it back, or not).
void ConnectionManager::StopWatching() {
  if (!returnWatch_) return;
  returnWatch_.reset();
  with_.requests.Post(UM_SERIAL_DEVICE_BACK, 0, kDeviceWaitEnded);
}

std::string ConnectionManager::Difference(size_t index) const {
  const std::string& path = returnPaths_[index];
  const DeviceIdentity now = IdentifyDevice(path, deviceTree_);
  if (!now.present) return {};  // nothing there yet: not back, nothing to say
  const std::string difference = IdentityDifference(identities_[index], now);
  if (difference.empty()) return {};
  return DifferentDeviceText(path, difference, returnPorts_[index]);
}

void ConnectionManager::ShowDifferent(const std::string& text) {
  if (text == shownDifference_) return;  // said once
  shownDifference_ = text;
  SetStatusAndTitle(text);
  with_.traffic.ShowMarker(text);
}

void ConnectionManager::OnDeviceBack() {
  if (!returnWatch_) return;  // a late request after Disconnect or a new connect
  returnWatch_.reset();
  // The identities of the devices that went away: opening records new ones.
  const DeviceIdentity awayIdentities[2] = {identities_[0], identities_[1]};
  for (size_t i = 0; i < returnPaths_.size(); ++i) {
    CSerialWnd& port = i == 0 ? first_ : second_;
    // Looked at once more just before the open: another device may have
    // taken the path since the watch looked.
    const std::string different = Difference(i);
    const MessageText* failed =
        different.empty() ? OpenPort(port, returnPaths_[i], static_cast<std::intptr_t>(i)) : &messages::kUnableToOpen;
    if (!failed) continue;
    const std::string name = i == 0 ? parameters_.comPort : parameters_.comPort2;
    if (failed != &messages::kUnableToOpen) {
      // The device is back but refuses the line settings: waiting longer
      // would not help.
      with_.requests.Post(UM_SERIAL_DEVICE_BACK, 0, kDeviceWaitEnded);
      FailSerial(*failed, name, FailureReason(*failed, port), ErrnoOf(port.GetLastError()));
      return;
    }
    // Gone again, not yet ready, or another device: close what opened and
    // keep waiting for the one that went away.
    if (!different.empty()) ShowDifferent(different);
    first_.Close();
    second_.Close();
    identities_[0] = awayIdentities[0];
    identities_[1] = awayIdentities[1];
    WatchForReturn(false);
    return;
  }
  with_.requests.Post(UM_SERIAL_DEVICE_BACK, 0, kDeviceWaitEnded);
  const double gap = std::chrono::duration<double>(std::chrono::steady_clock::now() - gapStart_).count();
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%.1f", gap);
  const std::string connected = ConnectedText();
  SetStatusAndTitle(parameters_.label.empty() ? connected : parameters_.label);
  with_.traffic.ShowMarker(FormatMessageArgs(messages::kReconnectedAfter.text, {connected, seconds}));
}

void ConnectionManager::Disconnect() {
  if (!CanDisconnect()) return;
  closeInOrder_ = true;
  state_.ResetPerConnectionFlags();
  timing_.Pause(kTeardownPause);
  state_.disconnected = true;
  with_.requests.Post(UM_VIEW_NOTIFY, 1, kNotifyDisconnect);
  with_.requests.Post(UM_VIEW_NOTIFY, 1, kNotifyRefreshViews);
}

bool ConnectionManager::CanDisconnect() const { return !state_.disconnected && !state_.scriptRunning; }

void ConnectionManager::Reconnect() {
  if (!CanReconnect()) return;
  with_.requests.Post(UM_CONNECT, static_cast<std::intptr_t>(parameters_.type));
}

bool ConnectionManager::CanReconnect() const { return state_.disconnected && state_.connectionMade; }

std::optional<lintrova::SystemError> ConnectionManager::DriveModemLine(ModemAction action) {
  const CommType kind = parameters_.type;
  const char* verb = action == ModemAction::Break                                    ? "send a break on"
                     : action == ModemAction::DtrOn || action == ModemAction::DtrOff ? "set DTR on"
                                                                                     : "set RTS on";
  const auto refusal = [&](std::string text, int error) {
    lintrova::SystemError refused{parameters_.comPort, error, verb, {}};
    refused.detail = text;
    refused.text = std::move(text);
    refused.severity = ErrorSeverity::Warning;
    return refused;
  };
  if ((kind != CommType::Rs232 && kind != CommType::RaruraRs232) || !first_.IsOpen())
    return refusal("no serial port is open", ENOTTY);
  Error e = serial::kSuccess;
  const char* what = "";
  switch (action) {
    case ModemAction::DtrOn: e = first_.SetDtr(true), what = "DTR cannot be set"; break;
    case ModemAction::DtrOff: e = first_.SetDtr(false), what = "DTR cannot be set"; break;
    case ModemAction::RtsOn: e = first_.SetRts(true), what = "RTS cannot be set"; break;
    case ModemAction::RtsOff: e = first_.SetRts(false), what = "RTS cannot be set"; break;
    case ModemAction::Break: e = first_.SendBreak(), what = "no break can be sent"; break;
  }
  if (e == serial::kSuccess) return std::nullopt;
  if (e == serial::kInvalidFunction)
    return refusal(std::string(what) + " on " + parameters_.comPort + ": the RTS/CTS handshake drives RTS", EBUSY);
  return refusal(
      std::string(what) + " on " + parameters_.comPort + ": its driver refuses (" + serial::ErrorText(e) + ")",
      ErrnoOf(e));
}

void ConnectionManager::ToggleRtsLow() {
  state_.rtsLow = !state_.rtsLow;
  first_.SetRtsLow(state_.rtsLow);
}

bool ConnectionManager::CanToggleRtsLow() const {
  const CommType kind = parameters_.type;
  return kind != CommType::TcpIp && kind != CommType::RaruraTcpIp && parameters_.line.handshakeIndex == 1;
}

bool ConnectionManager::WriteBytes(const char* data, size_t length, size_t* written) {
  if (written) *written = 0;
  if (!state_.connectionMade) return false;
  switch (parameters_.type) {
    case CommType::Rs232:
    case CommType::RaruraRs232: {
      CSerialWnd& port = parameters_.type == CommType::Rs232 ? first_ : second_;
      const std::string& name = parameters_.type == CommType::Rs232 ? parameters_.comPort : parameters_.comPort2;
      if (!port.IsOpen()) return false;
      size_t done = 0;
      const bool ok = WriteSerial(port, name, data, length, done);
      if (written) *written = done;
      return ok;
    }
    case CommType::Usb:
      if (!usb_ || !WriteUsb(data, length)) return false;
      if (written) *written = length;
      return true;
    default:
      if (socket_ && socket_->SendOnFirstSocket(data, length)) {
        if (written) *written = length;
        return true;
      }
      const int error = errno;
      with_.requests.Post(UM_VIEW_NOTIFY, 1, kNotifyDisconnect);
      with_.errors.Report(ConnectionError(
          messages::kDisconnectedPortAt,
          FormatMessage(messages::kDisconnectedPortAt.text, ShownAddress(parameters_.address)), ErrorSeverity::Error,
          PeerName(parameters_.address, parameters_.telnetPort), "write to", error));
      return false;
  }
}

// A write the device did not take whole is counted and said once when the
// device stops taking data (the port itself warns of a failing hardware
// handshake); later writes to the stalled device fail at once, quietly,
// until it takes data again.
bool ConnectionManager::WriteSerial(CSerialWnd& port, const std::string& name, const char* data, size_t length,
                                    size_t& written) {
  const bool wasStalled = port.WriteStalled();
  const Error e = port.Write(data, length, &written);
  if (IsSystemError(e)) {
    DeviceGone(name, e, "write to");
    return false;
  }
  if (written == length && e == kSuccess) return true;
  unwrittenBytes_ += length - written;
  if (e == kTimedOut && !wasStalled) {
    const std::string text =
        FormatMessageArgs(messages::kNotWritten.text, {std::to_string(length - written), std::to_string(length), name});
    with_.errors.Report(
        ConnectionError(messages::kNotWritten, text, ErrorSeverity::Warning, name, "write to", ETIMEDOUT));
  }
  return false;
}

bool ConnectionManager::TypedPathOpen() const {
  switch (parameters_.type) {
    case CommType::Rs232:
    case CommType::RaruraRs232: return first_.IsOpen();
    case CommType::Usb: return usb_ != nullptr;
    default: return socket_ && socket_->FirstSocketValid();
  }
}

bool ConnectionManager::CanSend() const {
  if (!state_.connectionMade || state_.disconnected) return false;
  switch (parameters_.type) {
    case CommType::Rs232: return first_.IsOpen();
    case CommType::RaruraRs232: return second_.IsOpen();
    case CommType::Usb: return usb_ != nullptr;
    default: return socket_ && socket_->FirstSocketValid();
  }
}

bool ConnectionManager::WriteTypedByte(char ch) {
  if (!TypedPathOpen()) return false;
  switch (parameters_.type) {
    case CommType::Rs232:
    case CommType::RaruraRs232: {
      size_t written = 0;
      return WriteSerial(first_, parameters_.comPort, &ch, 1, written);
    }
    case CommType::Usb: return WriteUsb(&ch, 1);
    default:
      if (socket_->SendOnFirstSocket(&ch, 1)) return true;
      const int error = errno;
      TearDown();
      with_.errors.Report(ConnectionError(messages::kConnectionLost, std::string(messages::kConnectionLost.text),
                                          ErrorSeverity::Error, PeerName(parameters_.address, parameters_.telnetPort),
                                          "write to", error));
      with_.requests.Post(UM_CONNECTION_SETUP);
      return false;
  }
}

}  // namespace lintrova
