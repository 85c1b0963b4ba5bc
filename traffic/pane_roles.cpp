/*
 * Turns a stored split type into pane roles, the Clear Pane scope and the four pane captions. Each
 * entry point first maps an out-of-range split type to Vertical, so all three agree on the layout.
 * Captions name the generic sides unless the connection is Rarura serial or TCP/IP. In those cases
 * the ports or address fill the caption templates' fields.
 */
#include "traffic/pane_roles.h"

#include <initializer_list>

namespace lintrova {
namespace {

// Values outside 0..3 become Vertical, e.g. 7 or -1 give 0.
int NormalisedSplit(int splitType) {
  return (splitType >= kSplitVertical && splitType <= kSplitFourViews) ? splitType : kSplitVertical;
}

// Fills the "%s" and "%d" fields of a caption in order.
std::string FillCaption(std::string_view format, std::initializer_list<std::string> values) {
  std::string out;
  auto next = values.begin();
  for (size_t i = 0; i < format.size(); ++i) {
    // Each %s or %d takes the next value as text, whatever its letter. Once the values run out,
    // the rest of the format is copied literally, markers included. E.g. "   %s port %d:" with
    // {"A", "23"} gives "   A port 23:".
    if (format[i] == '%' && i + 1 < format.size() && (format[i + 1] == 's' || format[i + 1] == 'd') &&
        next != values.end()) {
      out += *next++;
      ++i;
    } else {
      out += format[i];
    }
  }
  return out;
}

// The caption of one side's pane: the normal text, or the port of the side.
std::string SideCaption(Side side, bool hex, const ConnectionParameters& c) {
  // The command side takes the first port (comPort or telnetPort), the response side the second.
  const bool first = side == Side::Command;
  switch (c.type) {
    case CommType::RaruraRs232:
      return FillCaption((hex ? captions::kPortHex : captions::kPort).text, {first ? c.comPort : c.comPort2});
    case CommType::RaruraTcpIp:
      return FillCaption((hex ? captions::kAddressPortHex : captions::kAddressPort).text,
                         {c.address, std::to_string(first ? c.telnetPort : c.raruraTelnetPort)});
    // Any other connection type gets the fixed side name, with " in Hex:" when hex is set.
    default: return std::string(first ? "   Commands" : "   Responses") + (hex ? " in Hex:" : ":");
  }
}

std::string BothSidesCaption(bool hex, const ConnectionParameters& c) {
  switch (c.type) {
    case CommType::RaruraRs232:
      return FillCaption((hex ? captions::kPortAndPortHex : captions::kPortAndPort).text, {c.comPort, c.comPort2});
    case CommType::RaruraTcpIp:
      return FillCaption((hex ? captions::kPortsHex : captions::kPorts).text,
                         {c.address, std::to_string(c.telnetPort), std::to_string(c.raruraTelnetPort)});
    default: return hex ? "   Commands/Responses in Hex:" : "   Commands/Responses:";
  }
}

}  // namespace

// In 4 Views the side's hex pane is appended after its text panes; in other layouts HexPane is -1,
// so only the text panes return.
PaneList PaneRoles::SidePanes(Side side) const {
  PaneList panes = TextPanes(side);
  if (HexPane(side) >= 0) panes.Add(HexPane(side));
  return panes;
}

// Vertical and Horizontal share the default entry, giving responses both the top-right and
// bottom-left panes.
PaneRoles RolesFor(int splitType) {
  switch (NormalisedSplit(splitType)) {
    case kSplitNone: return {{kTerminalPane}, {kTerminalPane}, -1, -1};
    case kSplitFourViews: return {{kTerminalPane}, {kTopRightPane}, kBottomLeftPane, kBottomRightPane};
    default: return {{kTerminalPane}, {kTopRightPane, kBottomLeftPane}, -1, -1};
  }
}

// No Split clears everything from any pane. The terminal pane clears commands, and the bottom-left
// pane clears commands only in 4 Views, where it holds the command hex form. Every other pane
// clears responses.
ClearScope ClearScopeFor(int splitType, int pane) {
  const int split = NormalisedSplit(splitType);
  if (split == kSplitNone) return ClearScope::All;
  if (pane == kTerminalPane) return ClearScope::Commands;
  if (pane == kBottomLeftPane && split == kSplitFourViews) return ClearScope::Commands;
  return ClearScope::Responses;
}

std::array<std::string, 4> PaneCaptions(int splitType, bool hexView, const ConnectionParameters& c) {
  std::array<std::string, 4> out;
  switch (NormalisedSplit(splitType)) {
    case kSplitNone: out[kTerminalPane] = BothSidesCaption(hexView, c); break;
    case kSplitVertical:
      out[kTerminalPane] = SideCaption(Side::Command, hexView, c);
      out[kTopRightPane] = SideCaption(Side::Response, hexView, c);
      break;
    case kSplitHorizontal:
      out[kTerminalPane] = SideCaption(Side::Command, hexView, c);
      out[kBottomLeftPane] = SideCaption(Side::Response, hexView, c);
      break;
    // 4 Views ignores hexView: the top panes get text captions and the bottom panes hex ones.
    // Panes a layout does not list keep an empty string.
    case kSplitFourViews:
      out[kTerminalPane] = SideCaption(Side::Command, false, c);
      out[kTopRightPane] = SideCaption(Side::Response, false, c);
      out[kBottomLeftPane] = SideCaption(Side::Command, true, c);
      out[kBottomRightPane] = SideCaption(Side::Response, true, c);
      break;
  }
  return out;
}

}  // namespace lintrova
