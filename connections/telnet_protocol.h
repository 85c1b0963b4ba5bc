// The words and bytes that an Ovalis interface and the program exchange while
// a telnet session logs in. Both sides use these definitions: the program's
// login step watches for them, and ovalis-sim sends them, so the two can
// never drift apart.
#pragma once

#include <cstddef>
#include <string_view>

namespace lintrova::telnet {

// The interface's greeting carries both words; only then does a later
// "Login" line count as the interface's own login announcement.
inline constexpr std::string_view kBannerCopyright = "Copyright";
inline constexpr std::string_view kBannerMaker = "Quoril";
// The interface asks for its password with this prompt, and again after a
// wrong one.
inline constexpr std::string_view kPasswordPrompt = "Password:";
// After a good password (or at once when none is set) the interface says
// "Login Administrator" or "Login User".
inline constexpr std::string_view kLoginWord = "Login";
inline constexpr std::string_view kAdministratorWord = "Administrator";
inline constexpr std::string_view kUserWord = "User";
// The program's answer to the login announcement; the interface replies with
// one short line that the program reads and does not show.
inline constexpr std::string_view kQuitCommand = "**q";
inline constexpr std::size_t kQuitReplyMax = 80;

// A password is sent with one carriage return as one buffer of 16 bytes with
// a terminating zero, so it holds at most 14 characters.
inline constexpr std::size_t kMaxPasswordLength = 14;
inline constexpr char kPasswordTerminator = '\r';

// Ports: the telnet port of an interface, and its six Rarura ports (one a
// serial port of the interface).
inline constexpr int kDefaultTelnetPort = 23;
inline constexpr int kFirstRaruraPort = 2001;
inline constexpr int kRaruraPortCount = 6;

}  // namespace lintrova::telnet
