// The login step of a telnet session: it reads the interface's output chunk
// by chunk and says what the program has to do - answer the password prompt,
// send "**q" after the login announcement, send the connection time-out
// command - and which part of the chunk goes on to the display.
//
// It does no I/O: the connection manager feeds it every received chunk of the
// first socket (kind TCP/IP only) and carries out the actions in order. The
// words are found in the stream, not only inside one chunk, so a prompt that
// the network splits over two chunks ("Pass" + "word:") is still answered,
// and a prompt at the very start of a chunk is answered too.
//
// The login ends once the interface has logged the user in ("Login" after
// the banner): from then on everything is data, so a device answer that
// holds "Password:" or "Login" is shown as it stands and never answered.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lintrova {

// What the connection manager knows when a chunk arrives.
struct LoginContext {
  bool scriptRunning = false;      // a script run supplies the password itself
  bool passwordConfirmed = false;  // the set-up page accepted the stored password
  bool timeoutAtStartup = false;   // "ConnTOStartup" is 1
};

enum class LoginAction {
  ClearStoredPassword,  // forget the stored password so that the user is asked
  SendPassword,         // ask when none is stored, send it with CR
  SendQuit,             // send "**q" and read (and drop) one reply
  SendTimeoutCommand,   // the connection time-out command
};

struct LoginStep {
  // The chunk without the password prompts it holds. When SendPassword
  // fails the caller shows nothing of the chunk.
  std::string shown;
  std::vector<LoginAction> actions;  // in the order the words arrived
};

class TelnetLogin {
 public:
  LoginStep OnChunk(std::string_view chunk, const LoginContext& context);

  // Both banner words have been seen since the connection opened.
  bool BannerSeen() const { return copyrightSeen_ && makerSeen_; }

  // The interface has logged the user in; later text is data.
  bool LoggedIn() const { return loggedIn_; }

  // A new connection: forget everything seen so far.
  void Reset();

 private:
  struct Found;
  std::vector<Found> FindWords(std::string_view chunk) const;
  // False when the word is data (the login is over).
  bool Act(const Found& found, const LoginContext& context, LoginStep& step);

  // The end of the stream so far, shorter than the longest word, so that a
  // word split over two chunks is found when its second part arrives.
  std::string tail_;
  std::uint64_t streamOffset_ = 0;  // bytes received before the current chunk
  bool copyrightSeen_ = false;
  bool makerSeen_ = false;
  bool loginSeen_ = false;
  bool loggedIn_ = false;       // "Login" after the banner came: the login is over
  std::uint64_t loginEnd_ = 0;  // stream offset just after the last "Login"
};

}  // namespace lintrova
