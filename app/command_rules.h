// When a window command is enabled and when it shows a check mark. The rules
// read one snapshot of the program's state, which the main window assembles
// from the application object, the document and the panes (and which tests
// fill in directly), so every rule can be checked without a window.
#pragma once

#include <functional>
#include <string_view>

#include "settings/connection_parameters.h"

namespace lintrova {

struct WindowState {
  // Connection and script (filled by the connection manager and the script
  // runner once they are attached).
  bool connected = false;
  bool scriptRunning = false;
  bool scriptPaused = false;
  bool scriptStepping = false;  // Single step was chosen and its QIRC line not reached yet
  CommType commType = CommType::Rs232;
  int handshakeIndex = 0;
  bool canReconnect = false;  // a connection was made and is down now
  bool serialOpen = false;    // a serial connection is open (its first port)
  bool dtrRaised = false;     // the levels asked for on that port
  bool rtsRaised = false;
  // Display.
  int splitType = 0;  // 0 Vertical, 1 Horizontal, 2 No Split, 3 4 Views
  int viewType = 0;   // 0 ASCII, 1 hexadecimal
  int lowCharMap = 0, stdCharMap = 0, highCharMap = 0;
  bool lineBreakCharMap = false;
  bool timeStamp = false;
  bool allChunksTimeStamps = false;
  bool crToCrLf = false;
  bool autoScroll = true;
  bool commandLineShown = false;
  // Program.
  bool maker = false;
  bool alwaysOnTop = false;
  bool controlBarVisible = true;
  bool shiftBarVisible = true;
  // Panes and clipboard.
  bool anySelection = false;
  bool commandPaneSelection = false;  // the terminal (command) pane has a selection
  bool clipboardHasText = false;
  int lastCommandCount = 0;
  // Logging and saving.
  bool logging = false;
  bool lastLogPath = false;   // a log path is known
  bool lastHtmlPath = false;  // an HTML page was saved
  bool lastTextPath = false;  // a text file was saved
  // Which later features have their handlers attached (by command number).
  std::function<bool(int)> featureAttached;
};

// A command that is unknown, or whose feature is not attached yet, is
// disabled.
bool IsCommandEnabled(int id, const WindowState& state);
// Why a command is disabled when the reason is not plain from the window
// (the layout or a running script), for its tool tip and status tip; empty
// when it is enabled or no reason needs saying.
std::string_view DisabledReason(int id, const WindowState& state);
// False for commands without a check mark.
bool IsCommandChecked(int id, const WindowState& state);

// Hexadecimal is shown while the view type is hexadecimal or all three
// character classes are mapped to hexadecimal.
bool AllClassesHex(const WindowState& state);

}  // namespace lintrova
