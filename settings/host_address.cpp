/*
 * Checks and normalizes the address forms a connection accepts: dotted IPv4 quads, IPv6 through
 * the platform's inet_pton and inet_ntop, and host names. NormalizeDeviceAddress tries them in
 * that order.
 */
#include "settings/host_address.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cctype>

namespace lintrova {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::optional<std::string> NormalizeIpAddress(std::string_view text) {
  if (text.empty() || std::count(text.begin(), text.end(), '.') != 3) return std::nullopt;
  std::string normal;
  size_t start = 0;
  for (int part = 0; part < 4; ++part) {
    const auto dot = part < 3 ? text.find('.', start) : text.size();
    const std::string_view number = text.substr(start, dot - start);
    if (number.empty() || !std::all_of(number.begin(), number.end(), IsDigit)) return std::nullopt;
    unsigned value = 0;
    for (char c : number) {
      value = value * 10 + static_cast<unsigned>(c - '0');
      if (value > 255) return std::nullopt;
    }
    if (part > 0) normal += '.';
    normal += std::to_string(value);
    start = dot + 1;
  }
  return normal;
}

bool IsValidIpAddress(std::string_view text) { return NormalizeIpAddress(text).has_value(); }

bool IsValidHostName(std::string_view text) {
  if (text.empty() || text.size() > 253) return false;
  std::string_view lastLabel;
  size_t start = 0;
  // Looping while start <= size makes a trailing dot yield an empty last label, so "a.b." is
  // refused.
  while (start <= text.size()) {
    const auto dot = std::min(text.find('.', start), text.size());
    const std::string_view label = text.substr(start, dot - start);
    if (label.empty() || label.size() > 63) return false;
    if (label.front() == '-' || label.back() == '-') return false;
    if (!std::all_of(label.begin(), label.end(),
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-'; }))
      return false;
    lastLabel = label;
    start = dot + 1;
  }
  return !std::all_of(lastLabel.begin(), lastLabel.end(), IsDigit);
}

std::optional<std::string> NormalizeIpv6Address(std::string_view text) {
  if (text.size() >= 2 && text.front() == '[' && text.back() == ']') text = text.substr(1, text.size() - 2);
  // "[::1]" loses its brackets first; text without a colon, or of INET6_ADDRSTRLEN characters or
  // more, is refused before parsing.
  if (text.empty() || text.size() >= INET6_ADDRSTRLEN || text.find(':') == std::string_view::npos) return std::nullopt;
  const std::string copy(text);
  in6_addr parsed{};
  if (::inet_pton(AF_INET6, copy.c_str(), &parsed) != 1) return std::nullopt;
  char normal[INET6_ADDRSTRLEN] = {};
  // The parse and reformat give the canonical text: "0:0:0:0:0:0:0:1" becomes "::1".
  if (::inet_ntop(AF_INET6, &parsed, normal, sizeof normal) == nullptr) return std::nullopt;
  return std::string(normal);
}

std::optional<std::string> NormalizeDeviceAddress(std::string_view text) {
  if (auto dotted = NormalizeIpAddress(text)) return dotted;
  if (auto v6 = NormalizeIpv6Address(text)) return v6;
  if (IsValidHostName(text)) return std::string(text);
  return std::nullopt;
}

std::string ShownAddress(std::string_view address) {
  // An address with a colon is bracketed, so "::1" is shown as "[::1]".
  if (address.find(':') == std::string_view::npos) return std::string(address);
  return "[" + std::string(address) + "]";
}

}  // namespace lintrova
