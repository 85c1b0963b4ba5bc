// The TCP/IP page of the Communication Setup dialog, without its widgets:
// the address history, the Rarura port rule, and what storing checks and
// writes. The device password is kept in memory only, never in the profile.
#pragma once

#include <string>

#include "settings/connection_parameters.h"
#include "connections/setup_page.h"
#include "platform/profile_store.h"
#include "ui/recent_list.h"

namespace lintrova {

inline constexpr int kFirstRaruraTelnetPort = 2001;
inline constexpr int kLastRaruraTelnetPort = 2006;
inline constexpr size_t kPasswordFieldLength = 12;

// Where the recent addresses live: "IPaddress1" (newest) to "IPaddress5".
StoredListPlace AddressHistoryPlace();

struct TcpipPageFields {
  RecentList history{5};
  std::string address;  // the combo's text
  std::string port;
  std::string raruraPort;
  std::string password;
  bool rarura = false;
};

enum class TcpipField { None, Address, Port, RaruraPort, Password };

// Loads the page: history from "IPaddress5" down to the stored
// "IPaddress1", the top entry shown (the factory address when none was
// used yet, without entering the history); the ports; the password held in
// memory.
TcpipPageFields LoadTcpipPage(const ProfileStore& store, const std::string& passwordInMemory);

// "Rarura Mode" clicked: checking moves ports outside 2001..2006 into that
// range; unchecking restores the stored telnet port.
void SetTcpipRarura(TcpipPageFields& fields, bool checked, const ProfileStore& store);

struct TcpipStoreResult {
  PageCheck<TcpipField> check;
  CommType type = CommType::TcpIp;
  // Set when the page accepted a password: the caller keeps it in memory and
  // marks it as confirmed by the user.
  bool passwordAccepted = false;
};

// Checks and stores the page. A dotted address is written back in normal form.
TcpipStoreResult StoreTcpipPage(TcpipPageFields& fields, bool quiet, ProfileStore& store);

}  // namespace lintrova
