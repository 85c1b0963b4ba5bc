// The login step, fed chunk by chunk as the socket reader delivers them.
#include <gtest/gtest.h>

#include "connections/telnet_login.h"

namespace lintrova {
namespace {

using A = LoginAction;

// One read as the socket reader delivers it: bytes goes into OnChunk, shown is the text the step
// must pass on after cutting out any answered prompt, and actions are the LoginActions it must
// return for this chunk, in order.
struct Chunk {
  std::string bytes;
  std::string shown;
  std::vector<LoginAction> actions;
};

// A named scenario whose chunks all go through one TelnetLogin with the same context, so whatever
// the step keeps between calls, such as a seen banner or the start of a prompt, is carried from
// chunk to chunk.
struct Case {
  std::string name;
  LoginContext context;
  std::vector<Chunk> chunks;
};

// In these cases a login line brings SendQuit only after this banner has been seen, whole or
// spread over several chunks; a single one of its words is not enough.
const std::string kBanner = "\r\n(c) Copyright 2026, Quoril, Ovalis V1.00\r\n";

// Each case starts from a fresh TelnetLogin, so no banner or partial prompt leaks from one case
// into the next; a failure names the case and the chunk index.
void RunCase(const Case& c) {
  TelnetLogin login;
  for (std::size_t i = 0; i < c.chunks.size(); ++i) {
    const LoginStep step = login.OnChunk(c.chunks[i].bytes, c.context);
    EXPECT_EQ(step.shown, c.chunks[i].shown) << c.name << ", chunk " << i;
    EXPECT_EQ(step.actions, c.chunks[i].actions) << c.name << ", chunk " << i;
  }
}

TEST(TelnetLogin, AnswersPromptsAndLoginAsTheyArrive) {
  // Only plain answers the prompt with ClearStoredPassword before SendPassword; confirmed and
  // scripted send the password directly, and atStartup adds SendTimeoutCommand after an
  // administrator login.
  const LoginContext plain;
  const LoginContext confirmed{.passwordConfirmed = true};
  const LoginContext scripted{.scriptRunning = true};
  const LoginContext atStartup{.timeoutAtStartup = true};
  // Worked example from the table: "ab\r\nPassword: x" is shown as "ab\r\n x", so only the prompt
  // word is cut and the space after it stays; a prompt split as "\r\nPass" plus "word:" shows the
  // first part unchanged and cuts only "word:". Once a login has been answered, later prompts,
  // login words and banners pass through as data.
  const Case cases[] = {
      {"prompt after a line break: asked for, prompt hidden",
       plain,
       {{"\r\nPassword:", "\r\n", {A::ClearStoredPassword, A::SendPassword}}}},
      {"confirmed password is sent without asking",
       confirmed,
       {{kBanner + "\r\nPassword:", kBanner + "\r\n", {A::SendPassword}}}},
      {"a script keeps its password", scripted, {{"\r\nPassword:", "\r\n", {A::SendPassword}}}},
      {"prompt at the start of a chunk is answered as well",
       confirmed,
       {{"\r\n", "\r\n", {}}, {"Password:", "", {A::SendPassword}}}},
      {"prompt split over two chunks", confirmed, {{"\r\nPass", "\r\nPass", {}}, {"word:", "", {A::SendPassword}}}},
      {"text after the prompt is kept", confirmed, {{"ab\r\nPassword: x", "ab\r\n x", {A::SendPassword}}}},
      {"second prompt after a wrong password asks again",
       plain,
       {{kBanner + "\r\nPassword:", kBanner + "\r\n", {A::ClearStoredPassword, A::SendPassword}},
        {"\r\nPassword:", "\r\n", {A::ClearStoredPassword, A::SendPassword}}}},
      {"login after the banner sends **q",
       plain,
       {{kBanner, kBanner, {}}, {"\r\nLogin User\r\n", "\r\nLogin User\r\n", {A::SendQuit}}}},
      {"banner and login in one chunk",
       plain,
       {{kBanner + "Login Administrator\r\n", kBanner + "Login Administrator\r\n", {A::SendQuit}}}},
      {"login without a banner is ordinary text",
       atStartup,
       {{"Login Administrator\r\n", "Login Administrator\r\n", {}}}},
      {"only one banner word is not a banner",
       plain,
       {{"Copyright 2026\r\n", "Copyright 2026\r\n", {}}, {"Login User", "Login User", {}}}},
      {"banner words split over chunks",
       plain,
       {{"(c) Copy", "(c) Copy", {}},
        {"right Quo", "right Quo", {}},
        {"ril\r\nLog", "ril\r\nLog", {}},
        {"in User\r\n", "in User\r\n", {A::SendQuit}}}},
      {"administrator with startup time-out",
       atStartup,
       {{kBanner, kBanner, {}},
        {"\r\nLogin Administrator\r\n", "\r\nLogin Administrator\r\n", {A::SendQuit, A::SendTimeoutCommand}}}},
      {"administrator split from its login word",
       atStartup,
       {{kBanner + "Login Adm", kBanner + "Login Adm", {A::SendQuit}},
        {"inistrator\r\n", "inistrator\r\n", {A::SendTimeoutCommand}}}},
      {"administrator without startup time-out",
       plain,
       {{kBanner + "Login Administrator\r\n", kBanner + "Login Administrator\r\n", {A::SendQuit}}}},
      {"a user login sends no time-out command",
       atStartup,
       {{kBanner + "Login User\r\n", kBanner + "Login User\r\n", {A::SendQuit}},
        {"Administrator\r\n", "Administrator\r\n", {}}}},
      {"password then login in order",
       confirmed,
       {{kBanner + "\r\nPassword:", kBanner + "\r\n", {A::SendPassword}},
        {"\r\nLogin Administrator\r\n", "\r\nLogin Administrator\r\n", {A::SendQuit}}}},
      {"after the login a device answer with the prompt or the login word is data",
       plain,
       {{kBanner + "\r\nPassword:", kBanner + "\r\n", {A::ClearStoredPassword, A::SendPassword}},
        {"\r\nLogin Administrator\r\n", "\r\nLogin Administrator\r\n", {A::SendQuit}},
        {"Menu: Login, Password: Change\r\n", "Menu: Login, Password: Change\r\n", {}},
        {"\r\nPassword:", "\r\nPassword:", {}},
        {kBanner + "Login User\r\n", kBanner + "Login User\r\n", {}}}},
      {"after a login without a password the prompt is data too",
       atStartup,
       {{kBanner + "Login Administrator\r\n",
         kBanner + "Login Administrator\r\n",
         {A::SendQuit, A::SendTimeoutCommand}},
        {"Administrator Password:\r\n", "Administrator Password:\r\n", {}}}},
      {"binary data passes unchanged", plain, {{std::string("\0\xff\x1b", 3), std::string("\0\xff\x1b", 3), {}}}},
  };
  for (const Case& c : cases) RunCase(c);
}

// Reset clears both the banner flag and the held tail: after it, "word:" no longer completes the
// "Pass" fed before, and "Login User" brings no SendQuit because no banner has been seen.
TEST(TelnetLogin, ResetForgetsTheBannerAndTheTail) {
  TelnetLogin login;
  login.OnChunk(kBanner + "Pass", {});
  EXPECT_TRUE(login.BannerSeen());
  login.Reset();
  EXPECT_FALSE(login.BannerSeen());
  EXPECT_TRUE(login.OnChunk("word:", {}).actions.empty());
  EXPECT_TRUE(login.OnChunk("Login User", {}).actions.empty());
}

}  // namespace
}  // namespace lintrova
