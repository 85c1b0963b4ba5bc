#include "traffic/stand_in_document.h"

namespace lintrova {

namespace {
constexpr int kNoSplit = 2;
constexpr int kFourViews = 3;
}  // namespace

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
  if (splitType == kFourViews) {
    settings_.viewType = 0;
    settings_.lowCharMap = settings_.stdCharMap = settings_.highCharMap = 0;
  }
}

void StandInDocument::ToggleHex() {
  settings_.viewType = settings_.viewType == 1 ? 0 : 1;
  const int mapping = settings_.viewType;
  settings_.lowCharMap = settings_.stdCharMap = settings_.highCharMap = mapping;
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
