// What the first paint of the terminal view asks for, and Clear Pane's panes
// in each layout.
#include "app/startup_connection.h"

#include <gtest/gtest.h>

namespace lintrova {
namespace {

// The first paint with a default StartupState asks for the setup dialog, carriage-return insertion
// and a cleared status and title, but for neither black text nor a connection. A second paint on
// the same object asks for none of the first three, so each StartupConnection remembers that it
// has painted.
TEST(StartupConnection, FirstPaintOpensTheSetupDialogOnce) {
  StartupConnection startup;
  StartupState state;
  const auto first = startup.OnPaint(state);
  EXPECT_TRUE(first.clearStatusAndTitle);
  EXPECT_TRUE(first.postConnectionSetup);
  EXPECT_TRUE(first.insertCarriageReturns);
  EXPECT_FALSE(first.blackText);
  EXPECT_FALSE(first.connectType);
  const auto second = startup.OnPaint(state);
  EXPECT_FALSE(second.postConnectionSetup || second.insertCarriageReturns || second.clearStatusAndTitle);
}

// With noPopup and noColour set and noRecords cleared, the first paint posts no setup dialog, asks
// for black text and inserts no carriage returns.
TEST(StartupConnection, NoPopupNoColourAndStoredRecords) {
  StartupConnection startup;
  StartupState state;
  state.noPopup = state.noColour = true;
  state.noRecords = false;
  const auto actions = startup.OnPaint(state);
  EXPECT_FALSE(actions.postConnectionSetup);
  EXPECT_TRUE(actions.blackText);
  EXPECT_FALSE(actions.insertCarriageReturns);
}

// A connection decided before the first paint suppresses the dialog and is asked for on that paint
// only. Each check takes a fresh object because each one remembers its first paint.
TEST(StartupConnection, DecidedConnectionIsAskedForOnce) {
  StartupState cmdLine;
  cmdLine.dialogSuppressed = cmdLine.commandLineConnection = true;
  cmdLine.commandLineType = 3;
  StartupConnection a;
  EXPECT_FALSE(a.OnPaint(cmdLine).postConnectionSetup);
  StartupConnection b;
  EXPECT_EQ(b.OnPaint(cmdLine).connectType, 3);
  EXPECT_FALSE(b.OnPaint(cmdLine).connectType) << "not again on the next paint";

  StartupState stored;
  stored.dialogSuppressed = stored.connectStartup = true;
  stored.storedCommType = 1;
  StartupConnection c;
  EXPECT_EQ(c.OnPaint(stored).connectType, 1);

  // The same stored startup connection is not asked for while a connection is already open.
  stored.connectionOpen = true;
  StartupConnection d;
  EXPECT_FALSE(d.OnPaint(stored).connectType) << "already connected";
}

}  // namespace
}  // namespace lintrova
