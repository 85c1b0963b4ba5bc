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
#include "platform/user_prompt.h"

namespace lintrova {

class CSerial {
 public:
  using Error = serial::Error;

  // `ports`: the profile whose section "Ports" maps COM names (may be null).
  explicit CSerial(const ProfileStore* ports = nullptr, SerialTiming& timing = DefaultSerialTiming());
  virtual ~CSerial();
  CSerial(const CSerial&) = delete;
  CSerial& operator=(const CSerial&) = delete;

  // 0 usable, 1 no such port, 2 in use by another program, -1 anything else
  // (not a serial device, no permission, cannot be configured).
  static int CheckPort(std::string_view device, const ProfileStore* ports = nullptr);

  // The queue sizes are accepted for compatibility; the kernel sizes its own
  // buffers.
  virtual Error Open(std::string_view device, uint32_t inQueue = 0, uint32_t outQueue = 0,
                     bool overlapped = false);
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
  // Writes in chunks of at most 16 bytes; see serial_port.cpp.
  virtual Error Write(const void* data, size_t size, size_t* written = nullptr,
                      uint32_t timeout = serial::kNoLimit);
  virtual Error Read(void* buffer, size_t size, size_t* read = nullptr,
                     uint32_t timeout = serial::kNoLimit);
  // True: CTS output flow with RTS held low; false: RTS/CTS handshake.
  virtual Error SetRtsLow(bool rtsLow);

  Error Purge();
  // Bytes received and not yet read (0 when closed).
  size_t InputQueued() const;
  // The stored event word masked with the event mask; clears the word.
  uint32_t GetEventType();
  // Reads and clears the line-error word.
  uint32_t TakeLineErrors();

  Error GetLastError() const { return lastError_.load(); }
  bool IsOpen() const { return fd_.load() >= 0; }
  // The device file of the open port ("" when closed).
  const std::string& DevicePath() const { return devicePath_; }
  // Where the short-write warning is shown; none means it is not shown.
  void SetPrompt(UserPrompt* prompt) { prompt_ = prompt; }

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
  Error ReadBlocking(char* buffer, size_t size, size_t& done, uint32_t timeout);
  void ShowShortWriteWarning();

  const ProfileStore* ports_;
  SerialTiming& timing_;
  UserPrompt* prompt_ = nullptr;
  std::atomic<int> fd_{-1};
  int maskWake_ = -1;  // eventfd; a mask change writes to it (owner thread opens/closes)
  std::string devicePath_;
  std::atomic<Error> lastError_{serial::kSuccess};
  std::atomic<uint32_t> eventWord_{0};   // written by WaitEvent (listener thread)
  std::atomic<uint32_t> eventMask_{0};   // written by the owner
  std::atomic<uint32_t> lineErrors_{0};  // written by WaitEvent and Read
  ControlBlock block_;                   // owner thread only
  int readMode_ = 0;                     // owner thread only
  uint32_t writeConstantMs_ = 0;         // owner thread only
  bool shortWriteWarned_ = false;        // owner thread only; cleared per block write
};

}  // namespace lintrova
