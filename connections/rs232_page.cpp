/*
 * Holds the fixed entry lists of the line-setting combos and the load and store rules of the
 * RS-232 page. LoadRs232Page turns stored indices into selections and makes out-of-range ones -1.
 * StoreRs232Page checks in a fixed order: the baud text, then each combo without a selection, then
 * the two Rarura ports. It writes every setting only when all of these pass. A failed check names
 * the field to focus and, unless quiet, a message.
 */
#include "connections/rs232_page.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "settings/settings.h"
#include "settings/settings_table.h"
#include "connections/setup_messages.h"
#include "platform/text_compare.h"

namespace lintrova {

namespace s = settings;

// The profile stores positions in these lists, so reordering or inserting entries changes what
// saved indices mean.
const std::vector<std::string>& BaudRateEntries() {
  static const std::vector<std::string> entries = {"300",   "600",   "1200",  "1800",   "2400",   "3600",
                                                   "4800",  "7200",  "9600",  "14400",  "19200",  "28800",
                                                   "38400", "56000", "57600", "115200", "128000", "256000"};
  return entries;
}
const std::vector<std::string>& ParityEntries() {
  static const std::vector<std::string> entries = {"None", "Odd", "Even", "Mark", "Space"};
  return entries;
}
const std::vector<std::string>& DataBitsEntries() {
  static const std::vector<std::string> entries = {"5", "6", "7", "8"};
  return entries;
}
const std::vector<std::string>& StopBitsEntries() {
  static const std::vector<std::string> entries = {"1", "1.5", "2"};
  return entries;
}
const std::vector<std::string>& HandshakeEntries() {
  static const std::vector<std::string> entries = {"None", "RTS/CTS", "XON/XOFF"};
  return entries;
}

// An empty text matches nothing rather than the first entry. For example, "1" over the baud list
// gives 2 ("1200"), the first entry starting with 1.
int FirstEntryStartingWith(const std::vector<std::string>& entries, std::string_view typed) {
  if (typed.empty()) return -1;
  for (size_t i = 0; i < entries.size(); ++i) {
    if (StartsWithIgnoringCase(entries[i], typed)) return static_cast<int>(i);
  }
  return -1;
}

namespace {

// A stored path that exists (a /dev/serial/by-id name the user typed) is
// kept even though the list shows the device under its /dev/tty name.
std::string PickPort(const std::vector<std::string>& ports, const std::string& stored) {
  // An exact match with a probed port is kept as is.
  if (std::find(ports.begin(), ports.end(), stored) != ports.end()) return stored;
  std::error_code ec;
  // The error_code overload keeps a permission error from throwing; exists then reports false and
  // the stored path is not kept.
  if (!stored.empty() && stored.front() == '/' && std::filesystem::exists(stored, ec)) return stored;
  // With no probed ports the stored name is kept even when it is empty or missing.
  return ports.empty() ? stored : ports.front();
}

// A baud text of digits only, as a rate; 0 otherwise.
int TypedRate(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  // More than eight digits is refused, so the sum below stays within int; the largest accepted
  // text, 99999999, fits.
  if (text.empty() || text.size() > 8) return 0;
  int rate = 0;
  for (char c : text) {
    // Any non-digit, an inner space or a sign among them, gives 0; " 921600 " trims to 921600.
    if (!std::isdigit(static_cast<unsigned char>(c))) return 0;
    rate = rate * 10 + (c - '0');
  }
  return rate;
}

// -1 marks the combo as having no selection, which StoreRs232Page then completes from the typed
// text or rejects.
int ClampIndex(int index, const std::vector<std::string>& entries) {
  return index >= 0 && index < static_cast<int>(entries.size()) ? index : -1;
}

}  // namespace

Rs232PageFields LoadRs232Page(const ProfileStore& store, const std::vector<std::string>& ports) {
  Rs232PageFields f;
  f.ports = ports;
  f.port = PickPort(ports, GetSetting(store, s::ComPortNum));
  f.port2 = PickPort(ports, GetSetting(store, s::ComPortNum2));
  f.baud = ClampIndex(GetSetting(store, s::Baudrate), BaudRateEntries());
  f.stopBits = ClampIndex(GetSetting(store, s::Stopbits), StopBitsEntries());
  f.parity = ClampIndex(GetSetting(store, s::Parity), ParityEntries());
  f.handshake = ClampIndex(GetSetting(store, s::Handshake), HandshakeEntries());
  f.dataBits = ClampIndex(GetSetting(store, s::Databits), DataBitsEntries());
  // Only the Rarura RS-232 type sets the Rarura box; every other stored type loads as plain
  // RS-232.
  f.rarura = GetSetting(store, s::CommType) == static_cast<int>(CommType::RaruraRs232);
  f.autoReconnect = GetSetting(store, s::AutoReconnect) != 0;
  f.customBaud = LoadLineSettings(store).customBaud;
  // A stored custom rate is shown as the typed baud text, so it can be resolved again through the
  // typed-rate path when the baud index is -1.
  if (f.customBaud > 0) f.baudText = std::to_string(f.customBaud);
  return f;
}

PageCheck<Rs232Field> StoreRs232Page(Rs232PageFields& f, bool quiet, ProfileStore& store) {
  // Holds references into f, so a selection completed in the loop below is written straight back
  // into the caller's fields.
  struct Combo {
    Rs232Field field;
    int& index;
    const std::string& typed;
    const std::vector<std::string>& entries;
  };
  // This order decides which field gets the focus when several lack a selection: handshake first,
  // data bits last.
  const Combo combos[] = {{Rs232Field::Handshake, f.handshake, f.handshakeText, HandshakeEntries()},
                          {Rs232Field::Baud, f.baud, f.baudText, BaudRateEntries()},
                          {Rs232Field::StopBits, f.stopBits, f.stopBitsText, StopBitsEntries()},
                          {Rs232Field::Parity, f.parity, f.parityText, ParityEntries()},
                          {Rs232Field::DataBits, f.dataBits, f.dataBitsText, DataBitsEntries()}};
  PageCheck<Rs232Field> check;
  // The text is read as a number only when the combo has no selection and the text begins no list
  // entry.
  if (f.baud < 0 && FirstEntryStartingWith(BaudRateEntries(), f.baudText) < 0) {
    // A rate typed as a number that begins no list entry ("1152" still
    // completes to 115200 as it always has).
    if (const int rate = TypedRate(f.baudText); rate > 0 && BaudFromNumber(rate, f.baud, f.customBaud)) {
    } else if (rate > 0) {
      check.valid = false;
      check.focus = Rs232Field::Baud;
      if (!quiet) check.message = ValidationMessage(messages::kBaudOutOfRange.text);
      return check;
    }
  } else if (f.baud >= 0) {
    // A list selection drops any earlier custom rate, so a stale one is not stored with it.
    f.customBaud = 0;
  }
  for (const Combo& c : combos) {
    if (c.index >= 0) continue;
    check.valid = false;
    check.focus = c.field;
    // The completed selection is kept but the check still fails, so the user sees the choice
    // first; a second Store then skips this combo and can pass.
    c.index = FirstEntryStartingWith(c.entries, c.typed);
    // A field that could be completed fails without a message; only a text that matches nothing
    // gets one.
    if (c.index < 0 && !quiet) check.message = ValidationMessage(messages::kNoMatchingSelection.text);
    return check;
  }
  // The two ports must differ only in Rarura mode; plain RS-232 still stores port2 unchecked.
  if (f.rarura && f.port == f.port2) {
    check.valid = false;
    check.focus = Rs232Field::Port2;
    if (!quiet) check.message = ValidationMessage(messages::kRaruraPortsEqual.text);
    return check;
  }
  PutSetting(store, s::ComPortNum, f.port);
  PutSetting(store, s::ComPortNumber, f.port);  // the port a start-up connection opens
  PutSetting(store, s::ComPortNum2, f.port2);
  PutSetting(store, s::Handshake, f.handshake);
  PutSetting(store, s::Baudrate, f.baud);
  PutSetting(store, s::CustomBaudrate, f.customBaud);
  PutSetting(store, s::AutoReconnect, f.autoReconnect ? 1 : 0);
  PutSetting(store, s::Stopbits, f.stopBits);
  PutSetting(store, s::Parity, f.parity);
  PutSetting(store, s::Databits, f.dataBits);
  PutSetting(store, s::CommType, static_cast<int>(f.rarura ? CommType::RaruraRs232 : CommType::Rs232));
  return check;
}

}  // namespace lintrova
