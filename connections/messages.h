// The connection texts: status line, title and message boxes of the serial
// port, the connection manager and command entry, used exactly as they
// stand. Texts without a number in the string table carry id 0.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "settings/messages.h"

namespace lintrova {
namespace messages {

// Status line and title.
inline constexpr MessageText kStatusDisconnected{0, "Disconnected"};
inline constexpr MessageText kStatusConnectedSerial{0, "Connected to %s @%s"};
inline constexpr MessageText kStatusConnectedRarura{0, "Connected to %s and %s @%s"};
// A serial device went away and is waited for (the port name); the marker
// in the panes when it is back: the connected text and the gap in seconds.
inline constexpr MessageText kStatusWaitingFor{0, "Waiting for %s..."};
inline constexpr MessageText kReconnectedAfter{0, "%s again after a gap of %s s"};

// Connect failures.
inline constexpr MessageText kUnableToOpen{0, "Unable to open %s."};
inline constexpr MessageText kUnableToSetUp{0, "Unable to set up configuration on %s."};
inline constexpr MessageText kUnableToSetHandshake{0, "Unable to set flow control/handshake on %s."};
inline constexpr MessageText kInvalidEntry{0, "Invalid entry\n"};
inline constexpr MessageText kDisconnectedPortAt{0, "An operation was attempted on a disconnected port at %s.\n\n"};
inline constexpr MessageText kConnectionLost{0, "The connection has been disconnected.  Please reconnect"};
// The adapter went away while connected (unplugged USB adapter, hung-up
// line): the first %s is the port name, the second the system's reason.
inline constexpr MessageText kSerialDeviceGone{
    0,
    "The serial port %s is no longer available (%s).\n\nCheck the adapter and the cable, then choose "
    "Reconnect."};
// A serial write that the device did not take within the line's time-out:
// bytes left over, bytes asked for, port name.
inline constexpr MessageText kNotWritten{
    0,
    "%s of %s bytes could not be written to %s: the device takes no data.\n\nCheck that the device is on "
    "and the cable and the handshake setting are right. Further writes fail at once while it takes none."};
// Kinds whose connection code is not part of this build.
inline constexpr MessageText kKindNotAvailable{0, "%s connections are not available in this program."};

// The serial port's own warning.
inline constexpr MessageText kShortWrite{
    0,
    "This RS-232 device is not configured properly for a RTS/CTS handshake.\t\nEither the target is not "
    "turned on or the COM cable is an incorrect type.\n\nPlease change the handshake type or use an "
    "appropriate cable and then\ntry again."};

}  // namespace messages

// Replaces each "%s" and "%d" of `format`, in order, by the next argument.
std::string FormatMessageArgs(std::string_view format, std::initializer_list<std::string_view> arguments);

}  // namespace lintrova
