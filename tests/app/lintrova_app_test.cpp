// The application object's start-up against a real profile file: what the
// command line stores for the next run, and the port check the object brings
// along (a command-line serial port that another program holds is dropped
// without a front end installing one).
#include "app/lintrova_app.h"

#include <gtest/gtest.h>

#include "tests/support/port_holder.h"
#include "tests/support/pseudo_terminal.h"
#include "tests/support/temp_dir.h"

namespace lintrova {
namespace {

TEST(LintrovaApp, TheCommandLineAddressBecomesTheNewestRecentAddress) {
  testing::TempDir dir;
  const auto file = dir / "Lintrova.conf";
  testing::WriteFile(file,
                     "[Settings]\nIPaddress1=127.0.0.2\nIPaddress2=127.0.0.3\nIPaddress3=127.0.0.4\n"
                     "IPaddress4=127.0.0.5\nIPaddress5=127.0.0.6\n");
  ProfileStore profile(file);
  RecordingPrompt prompt;
  RequestQueue requests;
  CLintrovaApp app(profile, prompt, requests);
  ASSERT_TRUE(app.InitInstance("/IP=127.0.0.4,2005"));
  const std::string text = testing::ReadFile(file);
  EXPECT_NE(text.find("IPaddress1=127.0.0.4\nIPaddress2=127.0.0.2\nIPaddress3=127.0.0.3\n"
                      "IPaddress4=127.0.0.5\nIPaddress5=127.0.0.6\nIPportnum1=2005\n"),
            std::string::npos)
      << text;
}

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
