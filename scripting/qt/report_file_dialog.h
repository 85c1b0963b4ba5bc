// The Save Report dialog that Script > Save Report and the results of a run
// on several interfaces share: JUnit XML or JSON, the extension taken from
// the chosen filter when the name has none that says the form.
#pragma once

#include <QWidget>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/profile_store.h"

namespace lintrova {

// The path to write the report to; nothing when the user cancels. The
// dialog starts where reports were last saved (else in `fallback`) and
// remembers the folder chosen; without a profile it starts in `fallback`
// and remembers nothing.
std::optional<std::string> AskReportPath(QWidget* parent, ProfileStore* profile, const std::filesystem::path& fallback);

}  // namespace lintrova
