/*
 * Maps a stored connection type to the set-up page that opens and that page to its F1 help
 * context. After the visible page has stored itself, it records the startup choice and reloads the
 * connection parameters from the profile.
 */
#include "connections/connection_setup.h"

#include "settings/settings.h"
#include "settings/settings_table.h"

namespace lintrova {

namespace s = settings;

SetupPage PageForCommType(CommType type) {
  switch (type) {
    case CommType::TcpIp:
    case CommType::RaruraTcpIp: return SetupPage::TcpIp;
    case CommType::Usb: return SetupPage::Usb;
    case CommType::Rs232:
    case CommType::RaruraRs232: break;
  }
  // Rs232 and RaruraRs232 break out to here, so this page is also the answer for any value outside
  // the listed cases.
  return SetupPage::Rs232;
}

int HelpContextForPage(SetupPage page) {
  switch (page) {
    case SetupPage::Rs232: return 15;
    case SetupPage::TcpIp: return 17;
    case SetupPage::Usb: return 16;
  }
  return 15;
}

void ReloadConnectionParameters(const ProfileStore& store, ConnectionParameters& c) {
  c.type = CommTypeFromInt(GetSetting(store, s::CommType));
  c.comPort = GetSetting(store, s::ComPortNum);
  c.comPort2 = GetSetting(store, s::ComPortNum2);
  c.line = LoadLineSettings(store);
  c.address = GetSetting(store, s::IPaddress1);
  c.telnetPort = GetSetting(store, s::IPportnum1);
  c.raruraTelnetPort = GetSetting(store, s::IPportRarura);
  c.autoReconnect = GetSetting(store, s::AutoReconnect) != 0;
}

void FinishConnectionSetup(ProfileStore& store, bool connectOnStartup, ConnectionParameters& connection) {
  PutSetting(store, s::ConnectStartup, connectOnStartup ? 1 : 0);
  // The setting is written before the reload, and the label is cleared after it.
  ReloadConnectionParameters(store, connection);
  connection.label.clear();
}

}  // namespace lintrova
