// The texts of telnet connections: status line and title texts, message boxes
// and the captions of the password and connection time-out windows. Texts
// are used exactly as they stand; none has a number in the string table.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "settings/messages.h"

namespace lintrova {

namespace messages {

// Status line and title.
inline constexpr MessageText kConnectingTo{0, "Connecting to %s ..."};
inline constexpr MessageText kConnectedOnPort{0, "Connected to %s on Port %d"};
inline constexpr MessageText kConnectedOnPorts{0, "Connected to %s on Ports %d and %d"};
// Status, title and message box (exclamation icon; stop icon after a reconnect).
inline constexpr MessageText kFailedToConnect{0, "Failed to connect to %s"};
inline constexpr MessageText kCouldNotEstablish{0, "Could not establish connection."};
// Message boxes with a stop icon.
inline constexpr MessageText kDisconnectedPort{0, "An operation was attempted on a disconnected port at %s.\n\n"};
// Only after a real time-out (no reply to the login's "**q" in time).
inline constexpr MessageText kConnectionTimeoutFrom{0, "Connection Timeout from %s on Port %d\n\n"};
// The interface ended the session in order (it closed its side): no failure.
inline constexpr MessageText kSessionClosedBy{0, "%s closed the session on Port %d"};
// The status line while a connected interface has sent nothing for a while.
inline constexpr MessageText kNoAnswerYet{0, "Connected, no answer from the interface yet"};
// The session's socket failed: the address, the port and the system's reason.
inline constexpr MessageText kSessionFailed{0, "The session with %s on Port %d failed: "};
inline constexpr MessageText kScriptTerminatedConnection{
    0, "Script has been terminated due to unsuccessful connection to %s."};
// Status line (and lintrova-cli's standard error) while a session that the
// interface reset is made again; the panes get the same text as a marker.
inline constexpr MessageText kSessionReset{0, "The interface at %s reset the session on Port %d; reconnecting ..."};
// The status line after a failed connect: the address, the port and the
// system's reason (the message box keeps "Failed to connect to %s").
inline constexpr MessageText kFailedToConnectBecause{0, "Failed to connect to %s on Port %d: "};
// Above the password field when the interface asked again after a password
// was sent: it did not accept that password.
inline constexpr MessageText kPasswordRefused{0, "The device did not accept the password. Please enter it again."};
// A password that goes out without a person (a script's, the command
// line's) is given up after kMaxPasswordRefusals refusals, instead of being
// sent again for ever.
inline constexpr int kMaxPasswordRefusals = 3;
inline constexpr MessageText kPasswordRefusedTimes{0, "The interface at %s refused the password 3 times"};
// Refusal of a device password that does not fit the 16-byte answer buffer;
// every entry point of a password shows it.
inline constexpr MessageText kPasswordTooLong{
    0, "The password is too long.\n\nA device password has at most 14 characters.  Please try again."};

// "Enter Password" window.
inline constexpr MessageText kEnterPasswordCaption{0, "Enter Password"};
inline constexpr MessageText kPasswordLabel{0, "Password:"};
// "TCP/IP Connection Timeout" window and its menu entry.
inline constexpr MessageText kConnectionTimeoutCaption{0, "TCP/IP Connection Timeout"};
inline constexpr MessageText kConnectionTimeoutMenu{0, "TCP/IP Connection Timeout..."};
inline constexpr MessageText kConnectionTimeoutField{0, "Current Connection Port Timeout:"};
inline constexpr MessageText kConnectionTimeoutAtStartup{0, "Set connection timeout at startup"};
inline constexpr MessageText kConnectionTimeoutDefaultButton{0, "Default"};

}  // namespace messages

// Replaces the first "%s" by `address` and then each "%d", in order, by the
// next port. Placeholders without a value stay as they are.
std::string FormatAddressMessage(std::string_view format, std::string_view address,
                                 std::initializer_list<int> ports = {});

}  // namespace lintrova
