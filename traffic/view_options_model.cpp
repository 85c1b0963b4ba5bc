/*
 * Backs the View Options dialog with a working copy of the display settings. The constructor
 * copies the settings in, and the Choose and Set methods apply the enabling and fallback rules. Ok
 * runs Check and then Store, which writes the copy to the in-memory Settings and to the profile.
 * Apart from Ok, only RestoreDefaults and SetLineBreakCheck write to Settings. ParseBreakCount and
 * IsValidBreakPattern are the field checks that Check relies on.
 */
#include "traffic/view_options_model.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "settings/settings_table.h"
#include "settings/window_texts.h"

namespace lintrova {

namespace s = settings;

namespace {

constexpr int kDefaultRecvColour = 16711680;  // blue
constexpr int kDefaultSendColour = 255;       // red
constexpr const char* kDefaultPattern = "%0D%0A";
constexpr int kDefaultBreakCount = 8;

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// The 61458 text: "%s" is the pattern, "%%" a percent sign.
std::string InvalidHexText(const std::string& pattern) {
  // Walks the message text once, so a "%s" inside the pattern itself is copied literally. A "%"
  // followed by any other character is kept as it stands.
  std::string text;
  const std::string_view format = messages::kInvalidHexNumber.text;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == 's') {
      text += pattern;
      ++i;
    } else if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == '%') {
      text += '%';
      ++i;
    } else {
      text += format[i];
    }
  }
  return text;
}

}  // namespace

std::optional<int> ParseBreakCount(const std::string& text) {
  int value = 0;
  const char* end = text.data() + text.size();
  // from_chars accepts no leading blanks or plus sign, and the end check rejects trailing text. So
  // "12" gives 12, while "12a", " 12", "0" and "513" all give nullopt.
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (text.empty() || ec != std::errc() || ptr != end || value < 1 || value > 512) return std::nullopt;
  return value;
}

bool IsValidBreakPattern(const std::string& pattern) {
  // The length check keeps the reads at i + 1 and i + 2 in range. "%0D%0A" passes, while "%0D%0"
  // (five characters) and "%0G" fail.
  if (pattern.empty() || pattern.size() % 3 != 0) return false;
  for (size_t i = 0; i < pattern.size(); i += 3) {
    if (pattern[i] != '%' || !std::isxdigit(static_cast<unsigned char>(pattern[i + 1])) ||
        !std::isxdigit(static_cast<unsigned char>(pattern[i + 2])))
      return false;
  }
  return true;
}

ViewOptionsModel::ViewOptionsModel(Settings& st, bool fourViews, bool noColour)
    : settings_(st), fourViews_(fourViews), noColour_(noColour) {
  // With four views the hexadecimal radio starts off, whatever view type is stored.
  viewHex = !fourViews && st.viewType == 1;
  sendColour = st.sendColor;
  recvColour = st.recvColor;
  font = st.font;
  crToCrLf = st.crToCrLf;
  breakOnPattern = st.userLineBreak == 1;
  pattern = st.userBreakChar;
  countText = std::to_string(st.userBreakByte);
  lineBreakCheck = st.lineBreakCharMap;
  loadLastSession = st.loadLastSession;
  timestampChunks = st.timestampResponseChunks;
  chunkTiming = st.chunkTiming;
  silenceBreakMs = st.silenceBreakMs;
}

void ViewOptionsModel::ChooseCountRadio() {
  breakOnPattern = false;
  // When the count radio is chosen, an empty pattern field is filled again with "%0D%0A".
  if (pattern.empty()) pattern = kDefaultPattern;
}

void ViewOptionsModel::ChoosePatternRadio() {
  breakOnPattern = true;
  const auto count = ParseBreakCount(countText);
  // A count that does not parse, or that is over 30, is replaced by 8.
  if (!count || *count > 30) countText = std::to_string(kDefaultBreakCount);
}

bool ViewOptionsModel::SetLineBreakCheck(bool on) {
  lineBreakCheck = on;
  // The box changes the program's settings at once only while all three classes are hexadecimal;
  // otherwise the change waits for Ok.
  const bool allHex = settings_.lowCharMap == 1 && settings_.stdCharMap == 1 && settings_.highCharMap == 1;
  if (allHex) settings_.lineBreakCharMap = on;
  return allHex;
}

void ViewOptionsModel::TakeFont(const PaneFont& chosen) {
  font = chosen;
  fontChanged = true;
}

void ViewOptionsModel::RestoreDefaults() {
  viewHex = false;
  recvColour = kDefaultRecvColour;
  sendColour = kDefaultSendColour;
  font = PaneFont{};
  // Marked as changed so that Store also writes the default font.
  fontChanged = true;
  breakOnPattern = true;
  pattern = kDefaultPattern;
  countText = std::to_string(kDefaultBreakCount);
  lineBreakCheck = crToCrLf = loadLastSession = timestampChunks = chunkTiming = false;
  silenceBreakMs = 0;
  // These two lines change the program's settings at once, not at Ok.
  settings_.lowCharMap = settings_.stdCharMap = settings_.highCharMap = 0;
  settings_.lineBreakCharMap = false;
}

std::optional<ViewOptionsModel::Refusal> ViewOptionsModel::Check() const {
  if (!ParseBreakCount(countText)) {
    return Refusal{Field::BreakCount, MakePrompt(messages::kBreakOnNumberRange,
                                                 std::string(messages::kBreakOnNumberRange.text), PromptIcon::Warning)};
  }
  // An empty pattern passes, and Store then saves "%0D%0A" in its place.
  if (!pattern.empty() && !IsValidBreakPattern(pattern)) {
    return Refusal{Field::BreakPattern,
                   MakePrompt(messages::kInvalidHexNumber, InvalidHexText(pattern), PromptIcon::Warning)};
  }
  return std::nullopt;
}

std::optional<ViewOptionsModel::Refusal> ViewOptionsModel::Ok(ProfileStore& store) {
  // Check runs first, so a refusal leaves both the settings and the profile untouched.
  if (auto refusal = Check()) return refusal;
  Store(store);
  return std::nullopt;
}

void ViewOptionsModel::Store(ProfileStore& store) {
  Settings& st = settings_;
  // The view type and the mappings follow viewHex in memory only; Store does not write them to the
  // profile.
  const int mapping = viewHex ? 1 : 0;
  st.viewType = mapping;
  st.lowCharMap = st.stdCharMap = st.highCharMap = mapping;

  st.crToCrLf = crToCrLf;
  PutSetting(store, s::CarRtnLnFeed, crToCrLf ? 1 : 0);
  st.userLineBreak = breakOnPattern ? 1 : 0;
  PutSetting(store, s::UserLineBreak, st.userLineBreak);

  // The pattern is stored in upper case: "%0d%0a" is stored as "%0D%0A".
  st.userBreakChar = pattern.empty() ? kDefaultPattern : Upper(pattern);
  PutSetting(store, s::UserBreakChar, st.userBreakChar);

  // The dereference relies on Check having accepted countText just before.
  st.userBreakByte = *ParseBreakCount(countText);
  PutSetting(store, s::UserBreakByte, st.userBreakByte);
  st.lineBreakCharMap = lineBreakCheck;
  PutSetting(store, s::LineBreakCharMap, lineBreakCheck ? 1 : 0);

  if (fontChanged) {
    st.font = font;
    PutSetting(store, s::LintrovaFont, font.face);
    PutSetting(store, s::DataFontHeight, font.height);
    PutSetting(store, s::DataFontWeight, font.weight);
    PutSetting(store, s::DataFontCharSet, font.charSet);
    PutSetting(store, s::DataFontOutPre, font.outPrecision);
    PutSetting(store, s::DataFontClpPre, font.clipPrecision);
    PutSetting(store, s::DataFontQuali, font.quality);
    PutSetting(store, s::DataFontPitch, font.pitchAndFamily);
  }

  st.sendColor = sendColour;
  st.recvColor = recvColour;
  st.loadLastSession = loadLastSession;
  st.timestampResponseChunks = timestampChunks;
  st.chunkTiming = chunkTiming;
  PutSetting(store, s::ChunkTiming, chunkTiming ? 1 : 0);
  // Values out of range are clamped; for example, -5 is stored as 0.
  st.silenceBreakMs = std::clamp(silenceBreakMs, 0, kSilenceBreakMaxMs);
  PutSetting(store, s::SilenceBreakMs, st.silenceBreakMs);
}

}  // namespace lintrova
