// The Character Mapping dialog's logic: one mapping per byte class (low
// 0x00-0x1F, standard 0x20-0x7F, high 0x80-0xFF), the "Always interpret
// user-defined line break" box and when it is enabled, "Default", and what
// OK stores. Mapping values: 0 normal, 1 hexadecimal, 2 translated (low
// class only), 3 hidden.
#pragma once

#include "settings/settings.h"

namespace lintrova {

class CharacterMappingModel {
 public:
  enum Class { kLow = 0, kStandard = 1, kHigh = 2 };

  explicit CharacterMappingModel(const Settings& settings);

  int mapping[3] = {0, 0, 0};
  bool lineBreakCheck = false;
  bool LineBreakCheckEnabled() const { return checkEnabled_; }

  // A radio of a group was chosen.
  void Choose(Class group, int value);
  void RestoreDefaults();
  // Stores the mappings, the view type (hexadecimal exactly when all three
  // classes are) and the box in the in-memory settings; the caller then
  // re-lays the panes. The profile gets them at exit.
  void Ok(Settings& settings) const;

 private:
  bool AllNormal() const { return mapping[0] == 0 && mapping[1] == 0 && mapping[2] == 0; }
  int userLineBreak_;
  bool checkEnabled_;
};

}  // namespace lintrova
