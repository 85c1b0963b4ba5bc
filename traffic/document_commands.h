// The document's view commands as the main window calls them: the Edit and
// View menu toggles, the layout, Clear All and Clear Pane, and the notice
// that a dialog changed the display settings. CLintrovaDoc implements it; the
// window asks it for the state its menus show. Everything here runs on the
// window thread.
#pragma once

#include <cstddef>
#include <functional>

#include "settings/settings.h"
#include "traffic/traffic_record.h"

namespace lintrova {

class DocumentCommands {
 public:
  virtual ~DocumentCommands() = default;

  virtual void ToggleTimeStamp() = 0;
  virtual bool TimeStampOn() const = 0;
  virtual void ToggleAllChunksTimeStamps() = 0;
  // 0 Vertical, 1 Horizontal, 2 No Split, 3 4 Views (which also sets the
  // view type to ASCII); the document commits a pending typed line and
  // re-lays the panes.
  virtual void SetSplitType(int splitType) = 0;
  // Switches between the ASCII and the hexadecimal view type.
  virtual void ToggleHex() = 0;
  virtual void ToggleLineBreakCharMap() = 0;
  virtual void ToggleCrToCrLf() = 0;
  virtual void ClearAll() = 0;
  // Clear Pane in the context menu of pane 0..3, by the rules of the layout.
  virtual void ClearPane(int pane) = 0;
  // Auto-scroll: the panes switch it off when the user scrolls, Tab on.
  virtual void SetAutoScroll(bool on) = 0;
  // A dialog's change to the display settings (mapping, line breaks,
  // filters, colours), made while the document holds its lock so that no
  // chunk is rendered half with the old settings; then a pending typed line
  // is committed and the panes are re-laid.
  virtual void ApplySettings(const std::function<void(Settings&)>& change) = 0;
  // The font changed: re-lay the panes.
  virtual void DisplaySettingsChanged() = 0;
  // True when no traffic record is stored.
  virtual bool NoRecords() const = 0;
  // The newest record stored (null when there is none): the window asks
  // before throwing away traffic that arrived after the last save.
  virtual RecordPtr NewestRecord() const { return nullptr; }
};

}  // namespace lintrova
