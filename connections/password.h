// The device password of a telnet session: how long it may be and the bytes
// that answer the interface's prompt. The password lives in memory only.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "settings/messages.h"

namespace lintrova {

// Nothing when the password fits, else the message that refuses it. Every
// entry point (set-up page, password window, script, command line) checks
// with this before storing a password.
std::optional<MessageText> CheckDevicePassword(std::string_view password);

// The password followed by one carriage return, sent as one buffer.
std::string PasswordAnswer(std::string_view password);

}  // namespace lintrova
