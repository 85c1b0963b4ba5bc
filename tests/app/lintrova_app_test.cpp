// The application object's start-up against a real profile file: what the
// command line stores for the next run.
#include "app/lintrova_app.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace lintrova
