// The modem lines of the open serial port in the status bar (CTS, DSR, DCD
// and RI), an extension of ours. The lines are read on the window thread
// ten times a second, and only while a serial port is open: with no port
// open there is no timer at all. A driver that gives no line states (a
// pseudo-terminal) is said once in the message pane; then reading stops
// until the next connection.
#pragma once

#include <QObject>
#include <QTimer>
#include <functional>
#include <string>

#include "connections/modem_line_follower.h"
#include "connections/serial_codes.h"

namespace lintrova {

class StatusPanes;

class ModemLineStatus : public QObject {
  Q_OBJECT

 public:
  // The port as the window sees it; tests hand in their own.
  struct Port {
    std::function<bool()> open;               // a serial connection is open
    std::function<std::string()> name;        // "COM5"
    std::function<serial::Error(int*)> read;  // CSerial::GetModemLines
  };
  static constexpr int kReadIntervalMs = 100;

  ModemLineStatus(StatusPanes& panes, std::function<void(const std::string&)> say, Port port,
                  QObject* parent = nullptr);

  // Starts reading when a serial port has opened, stops and clears the pane
  // when it has closed; called whenever the connection may have changed.
  void Follow();
  bool Reading() const { return timer_.isActive(); }

 private:
  void Read();

  StatusPanes& panes_;
  std::function<void(const std::string&)> say_;
  Port port_;
  ModemLineFollower follower_;
  QTimer timer_;
  bool following_ = false;  // a port is open and was started on
};

}  // namespace lintrova
