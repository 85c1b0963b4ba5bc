// The lists' layouts in the user's profile. Built into libOvalisManager.so
// only, together with its own copy of the profile store, so that the
// library links nothing of the program.
#include <memory>

#include "discovery/qt/list_layout_store.h"
#include "platform/profile_store.h"

namespace lintrova::discovery {

ListLayoutStore ProfileListLayouts() {
  auto profile = std::make_shared<ProfileStore>(ProfileStore::DefaultPath());
  return {
      [profile](const std::string& name) { return profile->Read(kListCtrlsSection, name); },
      [profile](const std::string& name, const std::string& value) { profile->Write(kListCtrlsSection, name, value); }};
}

}  // namespace lintrova::discovery
