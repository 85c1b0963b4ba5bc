/*
 * Checks a device password's length against the telnet limit and builds the bytes that answer the
 * device's prompt.
 */
#include "connections/password.h"

#include "connections/telnet_messages.h"
#include "connections/telnet_protocol.h"

namespace lintrova {

std::optional<MessageText> CheckDevicePassword(std::string_view password) {
  if (password.size() > telnet::kMaxPasswordLength) return messages::kPasswordTooLong;
  return std::nullopt;
}

std::string PasswordAnswer(std::string_view password) {
  std::string answer(password);
  answer += telnet::kPasswordTerminator;
  return answer;
}

}  // namespace lintrova
