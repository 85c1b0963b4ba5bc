/*
 * Asks where to save a report as JUnit XML or JSON and returns the path with a matching suffix, or
 * nothing when the user cancels.
 */
#include "scripting/qt/report_file_dialog.h"

#include <QFileDialog>

#include "platform/recent_folders.h"
#include "scripting/script_report.h"
#include "ui/qt/file_dialogs.h"

namespace lintrova {
namespace {

const QString kXmlFilter = QStringLiteral("JUnit XML (*.xml)");
const QString kJsonFilter = QStringLiteral("JSON (*.json)");

QString SuffixOf(const QString& filter) {
  // Every filter other than JSON maps to "xml".
  return filter == kJsonFilter ? QStringLiteral("json") : QStringLiteral("xml");
}

}  // namespace

std::optional<std::string> AskReportPath(QWidget* parent, ProfileStore* profile,
                                         const std::filesystem::path& fallback) {
  QFileDialog dialog(parent, QStringLiteral("Save Report"), QString::fromStdString(fallback.string()));
  // When a profile exists, the dialog starts in the last report folder, else in the fallback.
  if (profile != nullptr) StartInFolderOf(dialog, *profile, FileKind::Reports, fallback);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setNameFilters({kXmlFilter, kJsonFilter});
  // The dialog adds the default suffix to a bare name itself, so it must
  // follow the filter: a bare name under JSON is saved as .json.
  dialog.setDefaultSuffix(SuffixOf(kXmlFilter));
  QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                   [&dialog](const QString& filter) { dialog.setDefaultSuffix(SuffixOf(filter)); });
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  std::string path = dialog.selectedFiles().first().toStdString();
  // A path with no recognised report suffix gets the selected filter's suffix, so "run.txt" under
  // JSON becomes "run.txt.json".
  if (!ScriptReportKindOf(path)) path += "." + SuffixOf(dialog.selectedNameFilter()).toStdString();
  // The folder is remembered only after a path was chosen.
  if (profile != nullptr) RememberFolder(*profile, FileKind::Reports, path);
  return path;
}

}  // namespace lintrova
