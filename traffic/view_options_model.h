// The View Options dialog's logic: what it shows on opening, which controls
// are enabled, what "Default Settings" restores, the checks of OK and what
// OK stores. The widget only binds its controls to these fields.
//
// OK checks everything before it writes anything: the count first (message
// 61457), then the pattern (61458), so a refused value never leaves half the
// settings written.
#pragma once

#include <optional>
#include <string>

#include "settings/settings.h"
#include "platform/profile_store.h"
#include "platform/user_prompt.h"

namespace lintrova {

class ViewOptionsModel {
 public:
  enum class Field { None, BreakCount, BreakPattern };
  struct Refusal {
    Field field;
    PromptMessage message;
  };

  // `settings` is the program's in-memory copy; "Default Settings" clears its
  // character mapping at once, and the line-break box acts at once while all
  // classes are hexadecimal.
  ViewOptionsModel(Settings& settings, bool fourViews, bool noColour);

  // The working copy, bound to the controls.
  bool viewHex = false;
  int sendColour = 0;
  int recvColour = 0;
  PaneFont font;
  bool fontChanged = false;
  bool crToCrLf = false;
  bool breakOnPattern = true;  // false: break after a number of characters
  std::string pattern;
  std::string countText;
  bool lineBreakCheck = false;
  bool loadLastSession = false;
  bool timestampChunks = false;
  // Timing: time between chunks and response latency; a new response line
  // after this many milliseconds of silence (0: off).
  bool chunkTiming = false;
  int silenceBreakMs = 0;

  // Enabling rules.
  bool ColourSwatchesEnabled() const { return !noColour_; }
  bool HexRadioEnabled() const { return !fourViews_; }
  bool LineBreakGroupEnabled() const { return viewHex; }
  bool PatternFieldEnabled() const { return LineBreakGroupEnabled() && breakOnPattern; }
  bool CountFieldEnabled() const { return LineBreakGroupEnabled() && !breakOnPattern; }

  // User actions.
  void ChooseViewHex(bool hex) { viewHex = hex && !fourViews_; }
  void ChooseCountRadio();
  void ChoosePatternRadio();
  // Returns true when the change took effect at once (all classes hex); the
  // caller then re-lays the panes.
  bool SetLineBreakCheck(bool on);
  void TakeFont(const PaneFont& chosen);
  void RestoreDefaults();

  // The face and point size shown in the two read-only fields.
  std::string FontTypeText() const { return font.face; }
  std::string FontSizeText() const { return std::to_string(font.height); }

  // Checks the fields; on success stores them in the settings and the
  // profile in the dialog's order and returns nothing.
  std::optional<Refusal> Ok(ProfileStore& store);

 private:
  std::optional<Refusal> Check() const;
  void Store(ProfileStore& store);

  Settings& settings_;
  bool fourViews_;
  bool noColour_;
};

// 1 to 512; nullopt for anything else, including text that is not a number.
std::optional<int> ParseBreakCount(const std::string& text);
// A break pattern is one or more "%NN" codes with two hexadecimal digits
// (either case).
bool IsValidBreakPattern(const std::string& pattern);

}  // namespace lintrova
