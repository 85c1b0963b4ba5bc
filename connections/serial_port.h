// CSerial: one RS-232 port on termios. It opens, configures, reads and
// writes a port and reports every failure as an error code (see
// serial_codes.h) that it also stores, so a caller may test the result or
// ask for the last error afterwards.
//
// Design choices on this platform:
// - The descriptor is always non-blocking; an "overlapped" port is one whose
//   waits may be interrupted (a mask change wakes a pending WaitEvent through
//   an eventfd) and which accepts finite time-outs. A port opened without it
//   refuses finite time-outs with error 1, as the class always has.
// - Exclusive use: TIOCEXCL plus an advisory flock(), so that CheckPort can
//   tell "in use" (2) from "no such port" (1) even for root, whom TIOCEXCL
//   does not stop.
// - termios has no fields for DTR/RTS control modes, DSR flow or the event
//   character; the port keeps them in its own control block and applies what
//   the line discipline and the modem lines can express.
// - Time spent waiting for the device and pausing under hardware handshake
//   goes through SerialTiming, so tests can replace the clock.
//
// Threads: the owner (the window thread) calls everything except WaitEvent,
// GetEventType and TakeLineErrors, which the listener thread of CSerialEx
// calls; the fields both touch are atomics.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "connections/serial_codes.h"
#include "connections/serial_timing.h"
#include "platform/profile_store.h"

namespace lintrova {

class ErrorSink;

// What a look at a port found: the CheckPort answer, whether the port exists
// (usable, held by another program, or refused to this user), and why it
// cannot be used, in the user's words.
struct SerialPortProbe {
  int state = 1;
  bool exists = false;
  std::string reason;
  int error = 0;  // the errno value of the failing step, 0 for a usable port
};

namespace serial {
// Why opening `path` failed with `error` (an errno value): the system's
// reason, the program holding the port, or the fix for a refused permission.
std::string OpenFailureText(int error, const std::string& path, const std::string& holders);
// Whether a rate the driver reports is near enough to the one asked for.
bool RateClose(int actual, int wanted);
// Why `rate` could not be set on `path`: the rate the driver would use
// instead (`actual` > 0) or the system's error (`error` != 0).
std::string RateRefusedText(const std::string& path, int rate, int actual, int error);
}  // namespace serial

class CSerial {
 public:
  using Error = serial::Error;

  // `ports`: the profile whose section "Ports" maps COM names (may be null).
  explicit CSerial(const ProfileStore* ports = nullptr, SerialTiming& timing = DefaultSerialTiming());
  virtual ~CSerial();
  CSerial(const CSerial&) = delete;
  CSerial& operator=(const CSerial&) = delete;

  // 0 usable, 1 no such port (also a device node with no hardware behind
  // it), 2 in use by another program (locked or merely open), -1 anything
  // else (not a serial device, no permission, cannot be configured).
  static int CheckPort(std::string_view device, const ProfileStore* ports = nullptr);
  static SerialPortProbe ProbePort(std::string_view device, const ProfileStore* ports = nullptr);

  // The queue sizes are accepted for compatibility; the kernel sizes its own
  // buffers.
  virtual Error Open(std::string_view device, uint32_t inQueue = 0, uint32_t outQueue = 0, bool overlapped = false);
  virtual Error Close();
  // Baud rate as a number (9600), data bits 5..8, parity code 0..4 (none,
  // odd, even, mark, space), stop-bits code 0..2 (1, 1.5, 2).
  virtual Error Setup(int baudrate, int dataBits, int parity, int stopBits);
  virtual Error SetEventChar(uint8_t eventChar, bool adjustMask = true);
  virtual Error SetMask(uint32_t eventMask = serial::kAllEvents);
  // Waits for the next port event into the stored event word.
  virtual Error WaitEvent(uint32_t timeout = serial::kNoLimit);
  // 0 none, 1 RTS/CTS, 2 XON/XOFF.
  virtual Error SetupHandshaking(int handshake);
  // 0 non-blocking reads, 1 blocking reads, 2 non-blocking reads with a 1 ms
  // write time-out (what hardware handshake uses).
  virtual Error SetupReadTimeouts(int readTimeout);
  virtual int GetBaudrate();
  virtual int GetDataBits();
  virtual int GetParity();
  virtual int GetStopBits();
  virtual int GetHandshaking();
  virtual uint32_t GetEventMask();
  virtual uint8_t GetEventChar();
  virtual Error Write(const char* text, size_t* written = nullptr, uint32_t timeout = serial::kNoLimit);
  // Writes in chunks of at most 16 bytes and stops at the first chunk the
  // device does not take whole; `written` is then the prefix that went out.
  // See serial_port.cpp for the time-outs.
  virtual Error Write(const void* data, size_t size, size_t* written = nullptr, uint32_t timeout = serial::kNoLimit);
  virtual Error Read(void* buffer, size_t size, size_t* read = nullptr, uint32_t timeout = serial::kNoLimit);
  // True: CTS output flow with RTS held low; false: RTS/CTS handshake.
  virtual Error SetRtsLow(bool rtsLow);
  // Modem lines and break, an extension of ours: DTR or RTS raised (true) or
  // lowered by hand, kept through later set-ups; a break on the line (about
  // 250 ms, tcsendbreak). A driver without modem lines (a pseudo-terminal)
  // refuses with the system's error.
  // A refused level is not kept.
  Error SetDtr(bool on);
  Error SetRts(bool on);
  Error SendBreak();
  // The levels asked for DTR and RTS (raised unless lowered by hand or by
  // the handshake); RTS under RTS/CTS counts as raised.
  bool DtrRaised() const { return block_.dtr != LineControl::Disable; }
  bool RtsRaised() const { return block_.rts != LineControl::Disable; }
  // The lines the device drives, as TIOCM_CTS, TIOCM_DSR, TIOCM_CD and
  // TIOCM_RI bits in `lines`; a driver without modem lines refuses.
  Error GetModemLines(int* lines);

  Error Purge();
  // Bytes received and not yet read (0 when closed).
  size_t InputQueued() const;
  // The stored event word masked with the event mask; clears the word.
  uint32_t GetEventType();
  // Reads and clears the line-error word.
  uint32_t TakeLineErrors();

  Error GetLastError() const { return lastError_.load(); }
  bool IsOpen() const { return fd_.load() >= 0; }
  // Why the last Open failed, for the user ("" after a successful one).
  const std::string& OpenFailure() const { return openFailure_; }
  // Why the last Setup failed when the driver refused the rate ("" else).
  const std::string& SetupFailure() const { return setupFailure_; }
  // The device file of the open port ("" when closed).
  const std::string& DevicePath() const { return devicePath_; }
  // True after a write without limit timed out, until the device takes data.
  bool WriteStalled() const { return writeStalled_; }
  // Where the short-write warning is reported (any thread that writes);
  // none means it is not reported.
  void SetErrorSink(ErrorSink* errors) { errors_ = errors; }

 protected:
  // WaitEvent's work; `extraWake` is another descriptor that ends the wait
  // (-1 for none).
  Error WaitForEvent(uint32_t timeout, int extraWake);
  Error Fail(Error error);
  Error Succeed() {
    lastError_ = serial::kSuccess;
    return serial::kSuccess;
  }
  bool IsOverlapped() const { return maskWake_ >= 0; }
  // A non-blocking read of what the port holds, whatever the read mode; a
  // hung-up line is an error and is noted in the line-error word. Safe on
  // the listener thread while the owner writes.
  Error ReadNow(char* buffer, size_t size, size_t& got);

 private:
  enum class LineControl { Disable, Enable, Handshake };
  // What termios cannot hold.
  struct ControlBlock {
    bool ctsFlow = false;
    bool dsrFlow = false;
    LineControl dtr = LineControl::Enable;
    LineControl rts = LineControl::Enable;
    uint8_t eventChar = 0;
    int dataBits = 8;
    int parity = 0;    // 0 none; parity checking is on exactly when not 0
    int stopBits = 0;  // the code: 0 one, 1 one and a half, 2 two
  };

  Error ApplyFlowControl(bool xonXoff);
  bool ControlBlockReadable();
  Error WriteChunk(const char* data, size_t size, uint32_t waitLimit, size_t& done);
  void FollowHandshakeWithWriteTimeout();
  // How long a write without limit waits for a device that takes nothing.
  uint32_t LineWriteTimeout();
  Error ReadBlocking(char* buffer, size_t size, size_t& done, uint32_t timeout);
  void ReportShortWrite();

  const ProfileStore* ports_;
  SerialTiming& timing_;
  ErrorSink* errors_ = nullptr;
  std::atomic<int> fd_{-1};
  int maskWake_ = -1;  // eventfd; a mask change writes to it (owner thread opens/closes)
  std::string devicePath_;
  std::string portName_;      // the port as Open was given it ("COM3", "/dev/ttyUSB0")
  std::string openFailure_;   // owner thread only
  std::string setupFailure_;  // owner thread only
  std::atomic<Error> lastError_{serial::kSuccess};
  std::atomic<uint32_t> eventWord_{0};   // written by WaitEvent (listener thread)
  std::atomic<uint32_t> eventMask_{0};   // written by the owner
  std::atomic<uint32_t> lineErrors_{0};  // written by WaitEvent and Read
  ControlBlock block_;                   // owner thread only
  int readMode_ = 0;                     // owner thread only
  uint32_t writeConstantMs_ = 0;         // owner thread only
  bool shortWriteWarned_ = false;        // owner thread only; cleared per block write
  bool writeStalled_ = false;            // owner thread only; a write without limit timed out
};

}  // namespace lintrova
