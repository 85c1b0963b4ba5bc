// Following the modem lines that a serial device drives (CTS, DSR, DCD and
// RI) for the window's status bar, an extension of ours. The follower does
// no I/O: the window reads the lines at most ten times a second while a
// serial port is open and hands each reading over; the follower says what
// the status bar shows, and, when the driver gives no line states (a
// pseudo-terminal has no modem lines), says so once and asks for no more
// readings until the next connection.
#pragma once

#include <string>

#include "connections/serial_codes.h"

namespace lintrova {

// "CTS on  DSR off  DCD off  RI off" for TIOCM_* bits.
std::string ModemLineText(int lines);

class ModemLineFollower {
 public:
  struct Step {
    std::string lines;    // the new line text, empty when it has not changed
    std::string refusal;  // the one message that the driver refuses, else empty
    bool keepReading = true;
  };

  // A serial port `portName` was opened: forget the last reading.
  void Start(const std::string& portName);
  // One reading: `error` as CSerial::GetModemLines gave it.
  Step Take(serial::Error error, int lines);
  bool Refused() const { return refused_; }

 private:
  std::string portName_;
  std::string shown_;
  bool refused_ = false;
};

}  // namespace lintrova
