// The Save Report dialog that Script > Save Report and the results of a run
// on several interfaces share: JUnit XML or JSON, the extension taken from
// the chosen filter when the name has none that says the form.
#pragma once

#include <QWidget>
#include <optional>
#include <string>

namespace lintrova {

// The path to write the report to, starting in `folder`; nothing when the
// user cancels.
std::optional<std::string> AskReportPath(QWidget* parent, const std::string& folder);

}  // namespace lintrova
