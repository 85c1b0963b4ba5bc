#include "scripting/qt/report_file_dialog.h"

#include <QFileDialog>

#include "scripting/script_report.h"

namespace lintrova {

std::optional<std::string> AskReportPath(QWidget* parent, const std::string& folder) {
  QFileDialog dialog(parent, QStringLiteral("Save Report"), QString::fromStdString(folder));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setNameFilters({QStringLiteral("JUnit XML (*.xml)"), QStringLiteral("JSON (*.json)")});
  dialog.setDefaultSuffix(QStringLiteral("xml"));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  std::string path = dialog.selectedFiles().first().toStdString();
  if (!ScriptReportKindOf(path))
    path += dialog.selectedNameFilter().contains(QStringLiteral("json")) ? ".json" : ".xml";
  return path;
}

}  // namespace lintrova
