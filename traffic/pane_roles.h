// Which pane shows what in each layout, and the pane captions.
//
// The layout ("SplitType") decides the roles: No Split shows both sides in
// the terminal pane; Vertical and Horizontal show commands in the terminal
// pane and responses in both the top-right and the bottom-left pane (so that
// switching between the two keeps them visible); 4 Views adds the
// hexadecimal form of each side. Everything that writes to the panes (the
// traffic path, the re-layout, Clear Pane) asks this table, so they agree.
#pragma once

#include <algorithm>
#include <array>
#include <initializer_list>
#include <string>
#include <vector>

#include "settings/messages.h"
#include "settings/connection_parameters.h"
#include "traffic/traffic_record.h"

namespace lintrova {

enum PaneIndex : int { kTerminalPane = 0, kTopRightPane = 1, kBottomLeftPane = 2, kBottomRightPane = 3 };

// The stored split type numbers.
enum SplitType : int { kSplitVertical = 0, kSplitHorizontal = 1, kSplitNone = 2, kSplitFourViews = 3 };

// A few pane numbers, without allocation (the traffic path asks for them on
// every chunk).
class PaneList {
 public:
  PaneList() = default;
  PaneList(std::initializer_list<int> panes) {
    for (const int pane : panes) Add(pane);
  }
  void Add(int pane) { panes_[count_++] = pane; }
  const int* begin() const { return panes_.data(); }
  const int* end() const { return panes_.data() + count_; }
  int operator[](size_t i) const { return panes_[i]; }
  size_t size() const { return count_; }
  bool operator==(const PaneList& other) const {
    return count_ == other.count_ && std::equal(begin(), end(), other.begin());
  }

 private:
  std::array<int, 4> panes_{};
  size_t count_ = 0;
};

struct PaneRoles {
  PaneList commandText;   // panes showing commands as text
  PaneList responseText;  // panes showing responses as text
  int commandHex = -1;    // 4 Views only
  int responseHex = -1;   // 4 Views only

  const PaneList& TextPanes(Side side) const { return side == Side::Command ? commandText : responseText; }
  int HexPane(Side side) const { return side == Side::Command ? commandHex : responseHex; }
  // The text panes and the hexadecimal pane of a side.
  PaneList SidePanes(Side side) const;
};

// A stored split type outside 0..3 is shown as Vertical.
PaneRoles RolesFor(int splitType);

// What Clear Pane in `pane` clears: both sides (Clear All) or one side.
enum class ClearScope { All, Commands, Responses };
ClearScope ClearScopeFor(int splitType, int pane);

namespace captions {
inline constexpr MessageText kPortAndPort{61501, "   %s and %s:"};
inline constexpr MessageText kPortAndPortHex{61502, "   %s and %s in Hex:"};
inline constexpr MessageText kPorts{61508, "   %s ports %d and %d:"};
inline constexpr MessageText kPortsHex{61509, "   %s ports %d and %d in Hex:"};
inline constexpr MessageText kPort{61488, "   %s:"};
inline constexpr MessageText kPortHex{61487, "   %s in Hex:"};
inline constexpr MessageText kAddressPort{61507, "   %s port %d:"};
inline constexpr MessageText kAddressPortHex{61506, "   %s port %d in Hex:"};
}  // namespace captions

// The captions of the four panes; a pane the layout does not show gets "".
// `hexView` selects the "in Hex" forms (never in 4 Views).
std::array<std::string, 4> PaneCaptions(int splitType, bool hexView, const ConnectionParameters& connection);

}  // namespace lintrova
