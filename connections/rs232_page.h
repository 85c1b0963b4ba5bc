// The RS-232 page of the Communication Setup dialog, without its widgets:
// the fixed lists, what loading shows, and what storing checks and writes.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "settings/connection_parameters.h"
#include "connections/setup_page.h"
#include "platform/profile_store.h"

namespace lintrova {

// The list entries of the line-setting combos, index = position.
const std::vector<std::string>& BaudRateEntries();   // "300" .. "256000"
const std::vector<std::string>& ParityEntries();     // "None" "Odd" "Even" "Mark" "Space"
const std::vector<std::string>& DataBitsEntries();   // "5" .. "8"
const std::vector<std::string>& StopBitsEntries();   // "1" "1.5" "2"
const std::vector<std::string>& HandshakeEntries();  // "None" "RTS/CTS" "XON/XOFF"

// The first entry that begins with `typed` (ignoring case), or -1.
int FirstEntryStartingWith(const std::vector<std::string>& entries, std::string_view typed);

struct Rs232PageFields {
  std::vector<std::string> ports;  // the probed ports offered in both port combos
  std::string port;
  std::string port2;
  bool rarura = false;
  bool autoReconnect = true;  // "Reconnect automatically"
  // A rate typed into the baud combo that is not in its list (921600), 0
  // for none; the baud index then holds the nearest list rate.
  int customBaud = 0;
  // Selected index of each combo, -1 when the typed text matches no entry.
  int baud = 8, parity = 0, dataBits = 3, stopBits = 0, handshake = 0;
  // What was typed into each combo, for completing a missing selection.
  std::string baudText, parityText, dataBitsText, stopBitsText, handshakeText;
};

enum class Rs232Field { None, Port, Port2, Baud, Parity, DataBits, StopBits, Handshake };

// Loads the page from the profile; `ports` are the ports that probing found.
Rs232PageFields LoadRs232Page(const ProfileStore& store, const std::vector<std::string>& ports);

// Checks the fields; on success writes them and the connection type (2 with
// Rarura, else 0). A combo without a selection gets the first entry that
// begins with its typed text selected (and stays invalid), except that the
// baud combo takes any rate from 50 to 4000000 typed as a number that begins
// no list entry.
PageCheck<Rs232Field> StoreRs232Page(Rs232PageFields& fields, bool quiet, ProfileStore& store);

}  // namespace lintrova
