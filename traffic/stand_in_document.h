// Stands in for the document while none is attached: the view commands
// change the in-memory display settings exactly as the document's do and
// clear the panes, but nothing is recorded or re-rendered. It lets the
// window run (and its tests drive the menus) on its own.
#pragma once

#include <vector>

#include "app/settings.h"
#include "traffic/document_commands.h"
#include "traffic/pane_output.h"

namespace lintrova {

// The panes that Clear Pane in `pane` empties under `splitType`; all four
// (Clear All) in No Split.
std::vector<int> PanesClearedBy(int pane, int splitType);

class StandInDocument final : public DocumentCommands {
 public:
  StandInDocument(Settings& settings, PaneOutput& panes) : settings_(settings), panes_(panes) {}

  void ToggleTimeStamp() override { timeStamp_ = !timeStamp_; }
  bool TimeStampOn() const override { return timeStamp_; }
  void ToggleAllChunksTimeStamps() override;
  void SetSplitType(int splitType) override;
  void ToggleHex() override;
  void ToggleLineBreakCharMap() override;
  void ToggleCrToCrLf() override { settings_.crToCrLf = !settings_.crToCrLf; }
  void ClearAll() override;
  void ClearPane(int pane) override;
  void SetAutoScroll(bool on) override { autoScroll_ = on; }
  bool AutoScroll() const { return autoScroll_; }
  void ApplySettings(const std::function<void(Settings&)>& change) override {
    change(settings_);
    ShowCaptions();
  }
  void DisplaySettingsChanged() override { ShowCaptions(); }
  bool NoRecords() const override { return true; }
  // The captions of an ordinary connection for the current layout.
  void ShowCaptions();

 private:
  Settings& settings_;
  PaneOutput& panes_;
  bool timeStamp_ = false;
  bool autoScroll_ = true;
};

}  // namespace lintrova
