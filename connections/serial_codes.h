// The numbers the serial port classes speak in: their own error codes, the
// event bits of the port's event word and the line-error bits. They keep the
// values the program has always used, so logs and stored traces read alike
// on every platform.
//
// Errors that come from the operating system (errno) are returned with the
// application bit 0x20000000 set, so they never collide with the family's
// own small codes (an errno of 6 is not "port not open").
#pragma once

#include <cstdint>
#include <string>

namespace lintrova::serial {

using Error = long;

inline constexpr Error kSuccess = 0;
// An overlapped structure or a finite time-out on a port opened without
// overlapped I/O.
inline constexpr Error kInvalidFunction = 1;
inline constexpr Error kNotOpen = 6;
inline constexpr Error kIoPending = 997;  // handled inside the class, never returned
inline constexpr Error kAlreadyOpen = 1247;
inline constexpr Error kTimedOut = 1460;
inline constexpr Error kInvalidArgument = 0x80070057L;

inline constexpr Error kSystemErrorBit = 0x20000000L;
inline constexpr Error SystemError(int errnoValue) { return kSystemErrorBit | errnoValue; }
inline constexpr bool IsSystemError(Error e) { return (e & kSystemErrorBit) != 0 && e != kInvalidArgument; }
// The operating system's text for a system error, or a short name for the
// family's own codes.
std::string ErrorText(Error e);

// "No limit" for time-outs (milliseconds).
inline constexpr uint32_t kNoLimit = 0xFFFFFFFFu;

// Event bits.
inline constexpr uint32_t kEventRxChar = 0x0001;
inline constexpr uint32_t kEventRxFlag = 0x0002;
inline constexpr uint32_t kEventTxEmpty = 0x0004;
inline constexpr uint32_t kEventCts = 0x0008;
inline constexpr uint32_t kEventDsr = 0x0010;
inline constexpr uint32_t kEventRlsd = 0x0020;
inline constexpr uint32_t kEventBreak = 0x0040;
inline constexpr uint32_t kEventError = 0x0080;
inline constexpr uint32_t kEventRing = 0x0100;
inline constexpr uint32_t kAllEvents = 0x01FF;

// Line-error bits. kLineIoError is what an unplugged adapter (a hung-up
// device) reports together with kEventError.
inline constexpr uint32_t kLineOverrun = 0x0002;
inline constexpr uint32_t kLineIoError = 0x0400;

}  // namespace lintrova::serial
