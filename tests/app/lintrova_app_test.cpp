// The application object's start-up as every front end gets it: a
// command-line serial port that another program holds is dropped by the
// port check the object brings along, without a front end installing one.
#include "app/lintrova_app.h"

#include <gtest/gtest.h>

#include "tests/support/port_holder.h"
#include "tests/support/pseudo_terminal.h"
#include "tests/support/temp_dir.h"

namespace lintrova {
namespace {

TEST(LintrovaApp, ACommandLinePortHeldByAnotherProgramIsDroppedByTheBuiltInCheck) {
  testing::TempDir dir;
  testing::PseudoTerminal device;
  ProfileStore profile(dir / "Lintrova.conf");
  profile.Write("Ports", "COM5", device.SlavePath());
  RecordingPrompt prompt;
  RequestQueue requests;
  {
    CLintrovaApp app(profile, prompt, requests);
    ASSERT_TRUE(app.InitInstance("/COM5,9600,N,8,1,N"));
    EXPECT_TRUE(app.commandLine.rs232) << "a free port is taken";
  }
  testing::PlainPortHolder otherProgram(device.SlavePath());
  CLintrovaApp app(profile, prompt, requests);
  ASSERT_TRUE(app.InitInstance("/COM5,9600,N,8,1,N"));
  EXPECT_FALSE(app.commandLine.rs232);
  EXPECT_FALSE(app.startupDialogSuppressed) << "the set-up dialog lets the user choose another port";
  EXPECT_TRUE(prompt.Messages().empty());
}

}  // namespace
}  // namespace lintrova
