#include "connections/tcpip_page.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "settings/settings_table.h"
#include "settings/host_address.h"
#include "connections/setup_messages.h"

namespace lintrova {

namespace s = settings;

namespace {

std::optional<int> ParsePort(const std::string& text) {
  int value = 0;
  const char* end = text.data() + text.size();
  auto [at, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc{} || at != end) return std::nullopt;
  return value;
}

bool InRange(const std::string& text, int low, int high) {
  const auto value = ParsePort(text);
  return value && *value >= low && *value <= high;
}

void SaveHistory(TcpipPageFields& f, ProfileStore& store) {
  f.history.AddToList(f.address);
  SaveRecentList(store, AddressHistoryPlace(), f.history);
}

}  // namespace

StoredListPlace AddressHistoryPlace() { return {std::string(s::kSettings), "IPaddress%d", 5}; }

TcpipPageFields LoadTcpipPage(const ProfileStore& store, const std::string& passwordInMemory) {
  TcpipPageFields f;
  f.rarura = GetSetting(store, s::CommType) == static_cast<int>(CommType::RaruraTcpIp);
  for (int n = 5; n >= 2; --n) f.history.AddToList(GetSetting(store, s::IPaddressN, n));
  // "IPaddress1" last, so that it is on top; on a fresh profile that is the
  // interface's factory address, which the list offers like any other.
  f.history.AddToList(GetSetting(store, s::IPaddress1));
  f.address = f.history.Entries().front();
  f.port = std::to_string(GetSetting(store, s::IPportnum1));
  f.raruraPort = std::to_string(GetSetting(store, s::IPportRarura));
  f.password = passwordInMemory;
  return f;
}

void SetTcpipRarura(TcpipPageFields& f, bool checked, const ProfileStore& store) {
  f.rarura = checked;
  if (checked) {
    if (!InRange(f.port, kFirstRaruraTelnetPort, kLastRaruraTelnetPort)) f.port = "2001";
    if (!InRange(f.raruraPort, kFirstRaruraTelnetPort, kLastRaruraTelnetPort)) f.raruraPort = "2002";
  } else {
    f.port = std::to_string(GetSetting(store, s::IPportnum1));
  }
}

TcpipStoreResult StoreTcpipPage(TcpipPageFields& f, bool quiet, ProfileStore& store) {
  TcpipStoreResult result;
  auto fail = [&](TcpipField field, PromptMessage message) {
    result.check.valid = false;
    result.check.focus = field;
    if (!quiet) result.check.message = std::move(message);
    return result;
  };

  if (auto normal = NormalizeIpAddress(f.address)) {
    f.address = *normal;
  } else if (auto v6 = NormalizeIpv6Address(f.address)) {
    f.address = *v6;  // an extension of ours; kept without brackets
  } else if (!IsValidHostName(f.address)) {
    return fail(TcpipField::Address, ValidationMessage(FormatMessage(messages::kInvalidIpAddress.text, f.address)));
  }
  if (!InRange(f.port, 1, 65535)) {
    SaveHistory(f, store);
    return fail(TcpipField::Port, ValidationMessage(messages::kTelnetPortRange.text));
  }
  if (f.rarura && !InRange(f.raruraPort, kFirstRaruraTelnetPort, kLastRaruraTelnetPort)) {
    SaveHistory(f, store);
    return fail(TcpipField::RaruraPort, ValidationMessage(messages::kRaruraTelnetPortRange.text));
  }
  result.type = f.rarura ? CommType::RaruraTcpIp : CommType::TcpIp;
  PutSetting(store, s::CommType, static_cast<int>(result.type));

  const bool passwordOk = f.password.size() <= kPasswordFieldLength &&
                          std::all_of(f.password.begin(), f.password.end(),
                                      [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
  if (!passwordOk) {
    f.password.clear();
    // The password message is shown even when the page is quiet: it has a
    // caption of its own and the field is emptied under the user's eyes.
    result.check.valid = false;
    result.check.focus = TcpipField::Password;
    result.check.message = ValidationMessage(messages::kInvalidPassword.text, messages::kInvalidPasswordCaption);
    return result;
  }
  result.passwordAccepted = true;
  SaveHistory(f, store);
  PutSetting(store, s::IPportnum1, *ParsePort(f.port));
  // The hidden Rarura field of a plain TCP/IP page is stored only when it
  // holds a port at all.
  if (InRange(f.raruraPort, 1, 65535)) PutSetting(store, s::IPportRarura, *ParsePort(f.raruraPort));
  return result;
}

}  // namespace lintrova
