// The error values of the connections (system_error.h): the program's stored
// text for a failure, exactly as the user knows it, with the peer it concerns
// ("127.0.0.1:2001", "[::1]:23", the port as the user named it: "/dev/ttyUSB0",
// "COM3"), the system's error number when a call failed, and what was being
// done ("connect to", "write to", "open"). The connections return these or
// report them through an ErrorSink; they never show them.
#pragma once

#include <string>
#include <string_view>

#include "connections/serial_codes.h"
#include "platform/system_error.h"
#include "settings/messages.h"

namespace lintrova {

SystemError ConnectionError(const MessageText& message, std::string text, ErrorSeverity severity, std::string peer,
                            std::string what, int error = 0);

// A network peer as messages show it: "127.0.0.1:2001", "[::1]:2001".
std::string PeerName(std::string_view address, int port);

// The error number a serial port's error code carries; 0 for codes of the
// port's own (a time-out, a port that is not open).
int ErrnoOf(serial::Error error);

}  // namespace lintrova
