/*
 * Holds the mapping of each byte class as the Character Mapping dialog edits it, each value passed
 * through Sanitise first. It also tracks whether the user line break box may be ticked, and OK
 * writes everything back to the in-memory settings.
 */
#include "traffic/character_mapping_model.h"

namespace lintrova {

namespace {

// The standard and high classes know no translation.
int Sanitise(int group, int value) {
  // Values outside 0..3 become normal (0), and 2 survives only in the low class: Sanitise(kHigh,
  // 2) gives 0, while Sanitise(kLow, 2) gives 2.
  if (value < 0 || value > 3) return 0;
  if (group != CharacterMappingModel::kLow && value == 2) return 0;
  return value;
}

}  // namespace

CharacterMappingModel::CharacterMappingModel(const Settings& st) : userLineBreak_(st.userLineBreak) {
  mapping[kLow] = Sanitise(kLow, st.lowCharMap);
  mapping[kStandard] = Sanitise(kStandard, st.stdCharMap);
  mapping[kHigh] = Sanitise(kHigh, st.highCharMap);
  lineBreakCheck = st.lineBreakCharMap;
  checkEnabled_ = !AllNormal();
}

void CharacterMappingModel::Choose(Class group, int value) {
  mapping[group] = Sanitise(group, value);
  // A non-normal choice enables the box. A normal choice disables it once all three classes are
  // normal; otherwise it is enabled when userLineBreak_ is 1 and is left as it was when it is not.
  if (mapping[group] != 0) {
    checkEnabled_ = true;
  } else if (AllNormal()) {
    checkEnabled_ = false;
  } else if (userLineBreak_ == 1) {
    checkEnabled_ = true;
  }
}

void CharacterMappingModel::RestoreDefaults() {
  mapping[kLow] = mapping[kStandard] = mapping[kHigh] = 0;
  checkEnabled_ = false;
}

void CharacterMappingModel::Ok(Settings& st) const {
  st.lowCharMap = mapping[kLow];
  st.stdCharMap = mapping[kStandard];
  st.highCharMap = mapping[kHigh];
  // For example mappings {1, 1, 3} store view type 0.
  st.viewType = mapping[kLow] == 1 && mapping[kStandard] == 1 && mapping[kHigh] == 1 ? 1 : 0;
  st.lineBreakCharMap = lineBreakCheck;
}

}  // namespace lintrova
