/*
 * Holds the filter rows between the profile and the dialog. The constructor loads each numbered
 * entry and cuts it to kStringFilterMaxText, and Edit cuts edits the same way. Ok writes every row
 * to the profile, then rebuilds Settings::filters from the rows.
 */
#include "traffic/string_filters_model.h"

#include "settings/settings_table.h"
#include "settings/window_texts.h"

namespace lintrova {

namespace s = settings;

StringFiltersModel::StringFiltersModel(const ProfileStore& store) {
  for (int n = 1; n <= kStringFilterCount; ++n) {
    rows[n - 1].checked = GetSetting(store, s::StrFilterCheck, n) != 0;
    rows[n - 1].text = GetSetting(store, s::StrFilter, n).substr(0, kStringFilterMaxText);
  }
}

std::optional<PromptMessage> StringFiltersModel::Edit(int row, const std::string& text) {
  // The row keeps the cut text even when the message is returned.
  rows[row].text = text.substr(0, kStringFilterMaxText);
  if (text.size() > kStringFilterMaxText) return TooLongMessage();
  return std::nullopt;
}

PromptMessage StringFiltersModel::TooLongMessage() {
  return MakePrompt(messages::kFilterTooLong, std::string(messages::kFilterTooLong.text), PromptIcon::Warning);
}

void StringFiltersModel::RestoreDefaults() {
  for (Row& row : rows) row = Row{};
}

void StringFiltersModel::Ok(ProfileStore& store, Settings& st, UserPrompt& prompt) const {
  for (int n = 1; n <= kStringFilterCount; ++n) {
    const Row& row = rows[n - 1];
    PutSetting(store, s::StrFilter, row.text, n);
    PutSetting(store, s::StrFilterCheck, row.checked ? 1 : 0, n);
  }
  // Conversion runs only after all the profile writes, so a prompt from ConvertStringFilter never
  // stops a row from being saved.
  for (int n = 0; n < kStringFilterCount; ++n)
    st.filters[n] = ConvertStringFilter(rows[n].text, rows[n].checked, prompt);
}

}  // namespace lintrova
