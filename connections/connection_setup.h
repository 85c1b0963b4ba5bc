// The Communication Setup dialog without its widgets: which page opens, and
// what OK does once the visible page has stored itself.
#pragma once

#include "connections/connection_parameters.h"
#include "platform/profile_store.h"

namespace lintrova {

enum class SetupPage { Rs232 = 0, TcpIp = 1, Usb = 2 };

// The page that matches the stored connection type.
SetupPage PageForCommType(CommType type);
// The help context number of each page (F1).
int HelpContextForPage(SetupPage page);

// After the visible page stored itself: writes "ConnectStartup", reloads the
// connection parameters from the profile (the password stays in memory) and
// clears the connection label.
void FinishConnectionSetup(ProfileStore& store, bool connectOnStartup, ConnectionParameters& connection);

// The connection parameters as the set-up pages stored them.
void ReloadConnectionParameters(const ProfileStore& store, ConnectionParameters& connection);

}  // namespace lintrova
