#include "connections/telnet_login.h"

#include <algorithm>
#include <array>

#include "connections/telnet_protocol.h"

namespace lintrova {

namespace {

enum class Word { Copyright, Maker, Password, Login, Administrator };

struct WordText {
  Word word;
  std::string_view text;
};

constexpr std::array<WordText, 5> kWords{{
    {Word::Copyright, telnet::kBannerCopyright},
    {Word::Maker, telnet::kBannerMaker},
    {Word::Password, telnet::kPasswordPrompt},
    {Word::Login, telnet::kLoginWord},
    {Word::Administrator, telnet::kAdministratorWord},
}};

constexpr std::size_t kLongestWord =
    std::max_element(kWords.begin(), kWords.end(), [](auto a, auto b) { return a.text.size() < b.text.size(); })
        -> text.size();

// "Login Administrator": the role follows the login word after a blank or
// a few separators.
constexpr std::uint64_t kRoleDistance = 4;

}  // namespace

struct TelnetLogin::Found {
  Word word;
  std::uint64_t start;  // stream offsets
  std::uint64_t end;
};

void TelnetLogin::Reset() { *this = TelnetLogin(); }

// Every word that ends inside `chunk` (it may begin in the tail), ordered by
// where it ends.
std::vector<TelnetLogin::Found> TelnetLogin::FindWords(std::string_view chunk) const {
  const std::string text = tail_ + std::string(chunk);
  const std::uint64_t textOffset = streamOffset_ - tail_.size();
  std::vector<Found> found;
  for (const WordText& w : kWords) {
    for (auto at = text.find(w.text); at != std::string::npos; at = text.find(w.text, at + 1)) {
      if (at + w.text.size() > tail_.size())
        found.push_back({w.word, textOffset + at, textOffset + at + w.text.size()});
    }
  }
  std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) { return a.end < b.end; });
  return found;
}

bool TelnetLogin::Act(const Found& found, const LoginContext& context, LoginStep& step) {
  // After the login only the role that follows the login word still counts
  // (it may arrive in the next chunk); every other word is data.
  if (loggedIn_ && !(found.word == Word::Administrator && loginSeen_)) return false;
  switch (found.word) {
    case Word::Copyright: copyrightSeen_ = true; break;
    case Word::Maker: makerSeen_ = true; break;
    case Word::Password:
      if (!context.scriptRunning && !context.passwordConfirmed)
        step.actions.push_back(LoginAction::ClearStoredPassword);
      step.actions.push_back(LoginAction::SendPassword);
      break;
    case Word::Login:
      if (!BannerSeen()) break;
      step.actions.push_back(LoginAction::SendQuit);
      loginSeen_ = true;
      loggedIn_ = true;
      loginEnd_ = found.end;
      break;
    case Word::Administrator:
      if (loginSeen_ && found.start >= loginEnd_ && found.start - loginEnd_ <= kRoleDistance &&
          context.timeoutAtStartup)
        step.actions.push_back(LoginAction::SendTimeoutCommand);
      loginSeen_ = false;
      break;
  }
  return true;
}

LoginStep TelnetLogin::OnChunk(std::string_view chunk, const LoginContext& context) {
  LoginStep step;
  std::uint64_t shownUpTo = streamOffset_;  // stream offset copied to `shown` so far
  for (const Found& found : FindWords(chunk)) {
    if (!Act(found, context, step) || found.word != Word::Password) continue;
    // The prompt itself is not shown; what comes before and after it is.
    const std::uint64_t cutFrom = std::max(found.start, shownUpTo);
    step.shown.append(chunk.substr(shownUpTo - streamOffset_, cutFrom - shownUpTo));
    shownUpTo = found.end;
  }
  step.shown.append(chunk.substr(shownUpTo - streamOffset_));

  streamOffset_ += chunk.size();
  tail_ += chunk;
  if (tail_.size() >= kLongestWord) tail_.erase(0, tail_.size() - (kLongestWord - 1));
  return step;
}

}  // namespace lintrova
