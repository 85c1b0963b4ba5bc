// The re-layout: the same records replayed in each split type give the pane
// contents and captions of the role table, and the same picture the live
// traffic gave in that layout.
#include <gtest/gtest.h>

#include "tests/traffic/doc_fixture.h"
#include "traffic/pane_roles.h"

namespace lintrova {
namespace {

using testing::DocTest;
using testing::kRecv;
using testing::kSend;
using testing::PaneRun;
using Runs = std::vector<PaneRun>;

// Stamps are numbered in arrival order across both sides, so commands carry T1 and T3 and
// responses T2 and T4. Each stamp is a colour-0 run before its data.
const Runs kCommandRuns{{"\r\nT1  ", 0}, {"c1", kSend}, {"\r\nT3  ", 0}, {"c2", kSend}};
const Runs kResponseRuns{{"\r\nT2  ", 0}, {"r1", kRecv}, {"\r\nT4  ", 0}, {"r2", kRecv}};
// Same stamps as the text runs, with the data shown as hex groups in the side's colour.
const Runs kCommandHexRuns{{"\r\nT1  ", 0}, {"[63][31]", kSend}, {"\r\nT3  ", 0}, {"[63][32]", kSend}};
const Runs kResponseHexRuns{{"\r\nT2  ", 0}, {"[72][31]", kRecv}, {"\r\nT4  ", 0}, {"[72][32]", kRecv}};
// The single-pane form keeps all four records in arrival order.
const Runs kBothRuns{{"\r\nT1  ", 0}, {"c1", kSend}, {"\r\nT2  ", 0}, {"r1", kRecv},
                     {"\r\nT3  ", 0}, {"c2", kSend}, {"\r\nT4  ", 0}, {"r2", kRecv}};

struct LayoutCase {
  int split;
  std::array<Runs, 4> panes;
  std::array<std::string, 4> captions;
};

// Vertical and horizontal splits both expect the response runs in panes 1 and 2. Only the captions
// differ: pane 1 is named for vertical and pane 2 for horizontal. Four views add the hex forms in
// panes 2 and 3.
const LayoutCase kLayouts[] = {
    {kSplitNone, {kBothRuns, {}, {}, {}}, {"   Commands/Responses:", "", "", ""}},
    {kSplitVertical, {kCommandRuns, kResponseRuns, kResponseRuns, {}}, {"   Commands:", "   Responses:", "", ""}},
    {kSplitHorizontal, {kCommandRuns, kResponseRuns, kResponseRuns, {}}, {"   Commands:", "", "   Responses:", ""}},
    {kSplitFourViews,
     {kCommandRuns, kResponseRuns, kCommandHexRuns, kResponseHexRuns},
     {"   Commands:", "   Responses:", "   Commands in Hex:", "   Responses in Hex:"}},
};

class ReLayoutTest : public DocTest {
 protected:
  // The time stamp is toggled before any traffic, so every record gets a stamp and the runs match
  // the T1..T4 table.
  void Traffic() {
    Doc().ToggleTimeStamp();
    Command("c1");
    Response("r1");
    Command("c2");
    Response("r2");
  }
  // Checks all four panes and all captions. Each failure message names the pass, the split and the
  // pane.
  void ExpectLayout(const LayoutCase& c, const char* how) {
    for (int pane = 0; pane < 4; ++pane)
      EXPECT_EQ(panes_.Runs(pane), c.panes[static_cast<size_t>(pane)])
          << how << " split " << c.split << " pane " << pane;
    EXPECT_EQ(panes_.Captions(), c.captions) << how << " split " << c.split;
  }
};

// Traffic arrives live in the vertical split. Then the document is re-laid into every layout,
// including vertical itself.
TEST_F(ReLayoutTest, ReplayFromEveryLayoutGivesTheRoleTable) {
  settings_.splitType = kSplitVertical;
  Traffic();
  for (const LayoutCase& to : kLayouts) {
    Doc().SetSplitType(to.split);
    ExpectLayout(to, "replayed");
  }
  // Back through the list in reverse: the records, not the panes, are the source.
  for (auto it = std::rbegin(kLayouts); it != std::rend(kLayouts); ++it) {
    // Each layout is checked a second time after the others, starting from a different layout than
    // on the first pass.
    Doc().SetSplitType(it->split);
    ExpectLayout(*it, "replayed again");
  }
}

TEST_F(ReLayoutTest, LiveTrafficAndReplayAgree) {
  // Each layout starts from a new document with empty panes, and stamps_ goes back to 0 so the
  // stamps restart at T1.
  for (const LayoutCase& c : kLayouts) {
    doc_.reset();
    panes_.Reset();
    stamps_ = 0;
    settings_.splitType = c.split;
    Doc().ReLayout();  // sets the captions, as the window does when it opens
    Traffic();
    ExpectLayout(c, "live");
    // A re-layout right after live traffic must redraw the very runs the live path produced.
    Doc().ReLayout();
    ExpectLayout(c, "re-laid");
  }
}

// Rarura serial names the panes after comPort and comPort2. Rarura telnet uses the address with
// telnetPort on the command side and raruraTelnetPort on the response side. Plain TCP/IP keeps the
// generic names. In four views the hex flag changes nothing: with hex true, serial still gives
// "COM3:" in pane 0 and "COM3 in Hex:" in pane 2.
TEST(PaneCaptions, NameThePortsOfTheRaruraModes) {
  ConnectionParameters serial;
  serial.type = CommType::RaruraRs232;
  serial.comPort = "COM3";
  serial.comPort2 = "COM4";
  ConnectionParameters telnet;
  telnet.type = CommType::RaruraTcpIp;
  telnet.address = "127.0.0.1";
  telnet.telnetPort = 2001;
  telnet.raruraTelnetPort = 2002;
  ConnectionParameters plain;
  plain.type = CommType::TcpIp;
  using Captions = std::array<std::string, 4>;
  struct Case {
    // A reference to one of the locals above. They outlive the cases array, so the reference stays
    // valid.
    const ConnectionParameters& connection;
    int split;
    bool hex;
    Captions expected;
  };
  const Case cases[] = {
      {serial, kSplitVertical, false, {"   COM3:", "   COM4:", "", ""}},
      {serial, kSplitHorizontal, true, {"   COM3 in Hex:", "", "   COM4 in Hex:", ""}},
      {serial, kSplitNone, false, {"   COM3 and COM4:", "", "", ""}},
      {serial, kSplitNone, true, {"   COM3 and COM4 in Hex:", "", "", ""}},
      {serial, kSplitFourViews, true, {"   COM3:", "   COM4:", "   COM3 in Hex:", "   COM4 in Hex:"}},
      {telnet, kSplitNone, true, {"   127.0.0.1 ports 2001 and 2002 in Hex:", "", "", ""}},
      {telnet, kSplitVertical, false, {"   127.0.0.1 port 2001:", "   127.0.0.1 port 2002:", "", ""}},
      {telnet,
       kSplitFourViews,
       false,
       {"   127.0.0.1 port 2001:", "   127.0.0.1 port 2002:", "   127.0.0.1 port 2001 in Hex:",
        "   127.0.0.1 port 2002 in Hex:"}},
      {plain, kSplitNone, true, {"   Commands/Responses in Hex:", "", "", ""}},
      {plain, kSplitVertical, true, {"   Commands in Hex:", "   Responses in Hex:", "", ""}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PaneCaptions(c.split, c.hex, c.connection), c.expected) << c.split << (c.hex ? " hex" : "");
}

// Setting the connection and then turning hex on both reach the captions without an explicit
// ReLayout call.
TEST_F(ReLayoutTest, CaptionsFollowTheViewTypeAndTheConnection) {
  ConnectionParameters serial;
  serial.type = CommType::RaruraRs232;
  serial.comPort = "COM3";
  serial.comPort2 = "COM4";
  settings_.splitType = kSplitVertical;
  Doc().SetConnection(serial);
  Doc().ToggleHexadecimal();
  EXPECT_EQ(panes_.Captions(), (std::array<std::string, 4>{"   COM3 in Hex:", "   COM4 in Hex:", "", ""}));
}

}  // namespace
}  // namespace lintrova
