// What the terminal view does when it is first painted: either it opens the
// start-up connection dialog (unless the command line, a session or
// "ConnectStartup" decided the connection, or "/NOPOPUP" was given), or it
// asks for the decided connection. The decision is a plain function of the
// program's state so that it can be tested without a window.
//
// The connection request is made once per start. (Re-asking on every paint
// while no connection is open would hammer an absent device with connect
// attempts; after a failure the connection manager offers the set-up dialog.)
#pragma once

#include <optional>

namespace lintrova {

struct StartupState {
  bool dialogSuppressed = false;  // command line, session or "ConnectStartup"
  bool noPopup = false;
  bool noColour = false;
  bool noRecords = true;
  bool connectionOpen = false;
  bool commandLineConnection = false;  // "/IP=" or "/COM" (or a loaded session)
  int commandLineType = 0;             // its connection type
  bool connectStartup = false;
  int storedCommType = 0;  // "CommType"
};

struct StartupActions {
  bool clearStatusAndTitle = false;    // status pane 0 empty, title "Lintrova - "
  bool postConnectionSetup = false;    // UM_CONNECTION_SETUP
  bool blackText = false;              // the no-colour flag: panes in black
  bool insertCarriageReturns = false;  // one "\r" in each pane
  std::optional<int> connectType;      // UM_CONNECT with this type
};

class StartupConnection {
 public:
  StartupActions OnPaint(const StartupState& state);

 private:
  bool dialogDone_ = false;
  bool connectAsked_ = false;
};

}  // namespace lintrova
