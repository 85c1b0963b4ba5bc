/*
 * Carries out the view commands on the shared Settings and PaneOutput. The toggles and the split
 * type change fields of the settings, after which ShowCaptions relabels the panes for the new
 * layout and view type. The clear commands empty the panes that PanesClearedBy chooses.
 */
#include "traffic/stand_in_document.h"

namespace lintrova {

namespace {
constexpr int kNoSplit = 2;
constexpr int kFourViews = 3;
}  // namespace

// In a split layout, pane 0 clears {0, 2}, and so does pane 2 when there are four views. Every
// other pane clears {1, 3, 2}; for example, pane 1 under split type 0 gives {1, 3, 2}.
std::vector<int> PanesClearedBy(int pane, int splitType) {
  if (splitType == kNoSplit) return {0, 1, 2, 3};
  const bool commandSide = pane == 0 || (pane == 2 && splitType == kFourViews);
  return commandSide ? std::vector<int>{0, 2} : std::vector<int>{1, 3, 2};
}

void StandInDocument::ToggleAllChunksTimeStamps() {
  settings_.timestampResponseChunks = !settings_.timestampResponseChunks;
}

void StandInDocument::SetSplitType(int splitType) {
  settings_.splitType = splitType;
  // With four views the panes show both text and hexadecimal at fixed places, so the view type and
  // all three class mappings go back to 0.
  if (splitType == kFourViews) {
    settings_.viewType = 0;
    settings_.lowCharMap = settings_.stdCharMap = settings_.highCharMap = 0;
  }
  ShowCaptions();
}

void StandInDocument::ToggleHex() {
  // Any view type other than 1 becomes 1, and 1 becomes 0. The three mappings then take the same
  // value: 0 is normal and 1 is hexadecimal.
  settings_.viewType = settings_.viewType == 1 ? 0 : 1;
  const int mapping = settings_.viewType;
  settings_.lowCharMap = settings_.stdCharMap = settings_.highCharMap = mapping;
  ShowCaptions();
}

void StandInDocument::ShowCaptions() {
  const bool hex = settings_.viewType == 1;
  const char* commands = hex ? "   Commands in Hex:" : "   Commands:";
  const char* responses = hex ? "   Responses in Hex:" : "   Responses:";
  switch (settings_.splitType) {
    case kNoSplit:
      panes_.SetCaption(0, hex ? "   Commands/Responses in Hex:" : "   Commands/Responses:");
      break;
    case kFourViews:
      panes_.SetCaption(0, "   Commands:");
      panes_.SetCaption(1, "   Responses:");
      panes_.SetCaption(2, "   Commands in Hex:");
      panes_.SetCaption(3, "   Responses in Hex:");
      break;
    default:
      panes_.SetCaption(0, commands);
      panes_.SetCaption(1, responses);
      panes_.SetCaption(2, responses);
      break;
  }
}

void StandInDocument::ToggleLineBreakCharMap() { settings_.lineBreakCharMap = !settings_.lineBreakCharMap; }

void StandInDocument::ClearAll() {
  for (int pane = 0; pane < kPaneCount; ++pane) {
    panes_.ClearPane(pane);
    panes_.InsertText(pane, "\r", 0);
  }
}

void StandInDocument::ClearPane(int pane) {
  if (settings_.splitType == kNoSplit) {
    ClearAll();
    return;
  }
  for (int cleared : PanesClearedBy(pane, settings_.splitType)) panes_.ClearPane(cleared);
}

}  // namespace lintrova
