// The program's own lines in the record: connection events ("Disconnected",
// "Waiting for COM5...", a session reset) and commands that could not go out
// ("not sent (no connection): VOL?"). They are shown in the panes and written
// to the log and the saves in one shape of their own,
//   --- hh:mm:ss:mmm text ---
// on a line of its own, so that a reader never takes one for a "CMD >>" or
// "RES >>" line, and a marker never carries raw control bytes.
#pragma once

#include <string>
#include <string_view>

namespace lintrova {

// Why a command was not sent.
inline constexpr std::string_view kNotSentNoConnection = "no connection";
inline constexpr std::string_view kNotSentWriteFailed = "write failed";
inline constexpr std::string_view kNotSentLoginNotOver = "login not over";

// "--- <stamp> <text> ---": the stamp without its trailing blanks; without
// a stamp "--- <text> ---". Control bytes in the text are shown as %NN.
std::string FormatMarkerLine(std::string_view timeStamp, std::string_view text);
// The bytes of a command as a marker shows them: a final line end dropped
// (unless it is all there is),
// every other byte below 0x20, 0x7F and above, and "%" itself, as %NN (the
// notation commands are written in).
std::string VisibleCommandText(std::string_view bytes);
// "not sent (<reason>): <visible command>".
std::string NotSentText(std::string_view reason, std::string_view bytes);

}  // namespace lintrova
