/*
 * Decides whether a window command is enabled, why it is disabled, and whether it shows a check
 * mark, reading only the WindowState snapshot. IsCommandEnabled first looks the id up in the
 * command table. It then applies the maker-only rule. Commands marked as later features pass only
 * when their handler is attached, and then meet a per-command rule. DisabledReason calls
 * IsCommandEnabled and explains only the view and Options commands. IsCommandChecked is
 * independent of the enabled rules.
 */
#include "app/command_rules.h"

#include "app/window_commands.h"

namespace lintrova {

namespace {

constexpr int kFourViews = 3;

// A character class counts as mapped when its map value is anything but zero.
bool AnyClassMapped(const WindowState& s) { return s.lowCharMap != 0 || s.stdCharMap != 0 || s.highCharMap != 0; }

// An empty featureAttached function means that no later feature is attached, so every such command
// stays disabled.
bool FeatureAttached(int id, const WindowState& s) { return s.featureAttached && s.featureAttached(id); }

}  // namespace

// All three maps must hold exactly 1. A value of 2 in any class makes this false, even though
// AnyClassMapped would be true.
bool AllClassesHex(const WindowState& s) { return s.lowCharMap == 1 && s.stdCharMap == 1 && s.highCharMap == 1; }

bool IsCommandEnabled(int id, const WindowState& s) {
  const CommandInfo* info = FindCommand(id);
  if (info == nullptr) {
    // The last-command slots are not in the command table. The range is half-open, [kLastCommand1,
    // kLastCommand1 + kLastCommandCount), and every slot is enabled once any command is stored,
    // not slot by slot.
    const bool lastCommand = id >= cmd::kLastCommand1 && id < cmd::kLastCommand1 + cmd::kLastCommandCount;
    return lastCommand && s.lastCommandCount > 0;
  }
  // Checked before the later-feature test, so a maker-only command stays disabled for other users
  // even when its handler is attached.
  if (info->makerOnly && !s.maker) return false;
  if (info->later) {
    // A later feature with no handler is disabled whatever the rest of the state says.
    if (!FeatureAttached(id, s)) return false;
    switch (id) {
      case cmd::kSendBreak:
      case cmd::kDtr:
      case cmd::kRts: return s.serialOpen;
      case cmd::kRtsLow: return s.connected && s.commType == CommType::Rs232 && s.handshakeIndex == 1;
      // One script at a time: a new one waits until the run has ended.
      case cmd::kSendScriptFile: return !s.scriptRunning;
      case cmd::kPause:
      case cmd::kStopScript: return s.scriptRunning;
      case cmd::kSingleStep: return s.scriptRunning && s.scriptPaused;
      // The selected command lines become QIRC lines: not in the two-pane
      // horizontal layout, and only from the ASCII view.
      case cmd::kExportAsScript: return s.splitType != 1 && s.commandPaneSelection && s.viewType == 0;
      case cmd::kLoopGenerator: return !s.scriptRunning;
      case cmd::kSaveReport: return !s.scriptRunning;
      case cmd::kRunOnSeveral: return !s.scriptRunning;
      case cmd::kOpenLastLog: return !s.logging && s.lastLogPath;
      case cmd::kOpenLastHtml: return s.lastHtmlPath;
      case cmd::kOpenLastText: return s.lastTextPath;
      default: return true;
    }
  }
  switch (id) {
    case cmd::kConnect: return !s.scriptRunning;
    case cmd::kDisconnect: return s.connected && !s.scriptRunning;
    case cmd::kReconnect: return s.canReconnect && !s.scriptRunning;
    case cmd::kClearAll: return !s.scriptPaused;
    case cmd::kCopy: return s.anySelection;
    case cmd::kPaste: return s.clipboardHasText;
    case cmd::kHexadecimal:
    case cmd::kAsciiView:
    // The view commands are blocked in 4 Views and during a script; DisabledReason gives these two
    // causes in this order.
    case cmd::kHexView: return !s.scriptRunning && s.splitType != kFourViews;
    // Enabled in 4 Views even with no class mapped.
    case cmd::kLineBreakInHex: return s.splitType == kFourViews || AnyClassMapped(s);
    // The maker may open Options in 4 Views; other users may not. For a maker, only a running
    // script disables it.
    case cmd::kOptions: return s.maker ? !s.scriptRunning : !s.scriptRunning && s.splitType != kFourViews;
    case cmd::kBreakOn: return AllClassesHex(s) && s.lineBreakCharMap;
    default: return true;
  }
}

std::string_view DisabledReason(int id, const WindowState& s) {
  // An enabled command has no reason, so the empty view doubles as "enabled".
  if (IsCommandEnabled(id, s)) return {};
  switch (id) {
    case cmd::kHexadecimal:
    case cmd::kAsciiView:
    case cmd::kHexView:
    case cmd::kOptions:
      if (s.scriptRunning) return "not available while a script runs";
      if (s.splitType == kFourViews)
        return "not available in 4 Views, where the upper panes always show text; choose No Split, Horizontal "
               "or Vertical first";
      // Reached when the command is disabled for another cause, such as being unknown, so no text
      // is given.
      return {};
    default: return {};
  }
}

bool IsCommandChecked(int id, const WindowState& s) {
  switch (id) {
    case cmd::kVertical: return s.splitType == 0;
    case cmd::kHorizontal: return s.splitType == 1;
    case cmd::kNoSplit: return s.splitType == 2;
    case cmd::kFourViews: return s.splitType == kFourViews;
    case cmd::kTimeStamp: return s.timeStamp;
    case cmd::kAllChunksTimeStamps: return s.allChunksTimeStamps;
    // Checked either by the view type or by all three classes mapped to hex, so it can show
    // checked in the ASCII view.
    case cmd::kHexadecimal: return s.viewType == 1 || AllClassesHex(s);
    case cmd::kLineBreakInHex: return s.lineBreakCharMap;
    case cmd::kCrToCrLf: return s.crToCrLf;
    case cmd::kAlwaysOnTop: return s.alwaysOnTop;
    case cmd::kCommandLine: return s.commandLineShown;
    case cmd::kLog: return s.logging;
    case cmd::kToolBarControl: return s.controlBarVisible;
    case cmd::kToolBarShift: return s.shiftBarVisible;
    // Play, Pause and Single step are mutually consistent: Play is checked while running unpaused,
    // Pause while running paused.
    case cmd::kPlay: return s.scriptRunning && !s.scriptPaused;
    case cmd::kPause: return s.scriptRunning && s.scriptPaused;
    case cmd::kSingleStep: return s.scriptStepping;
    // Stop shows checked whenever no script runs.
    case cmd::kStopScript: return !s.scriptRunning;
    case cmd::kDtr: return s.serialOpen && s.dtrRaised;
    case cmd::kRts: return s.serialOpen && s.rtsRaised;
    default: return false;
  }
}

}  // namespace lintrova
