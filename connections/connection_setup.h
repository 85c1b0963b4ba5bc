// The Communication Setup dialog without its widgets: which page opens, and
// what OK does once the visible page has stored itself.
#pragma once

#include "settings/connection_parameters.h"
#include "platform/profile_store.h"
#include "platform/user_prompt.h"

namespace lintrova {

// What the set-up dialog works on: the profile its pages store to, the prompts
// of their checks, the program's connection parameters, and the help folder.
// The application object hands these over; the dialog knows nothing else of it.
struct ConnectionSetupContext {
  ProfileStore& profile;
  UserPrompt& prompt;
  ConnectionParameters& connection;
  std::string helpFolder;
  // Shows the discovery control's selection and returns its result text;
  // empty when no control could be loaded (`deviceManagerUnavailable` says why).
  std::function<std::string()> chooseOvalisDevice = {};
  std::string deviceManagerUnavailable = {};
};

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
