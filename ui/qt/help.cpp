#include "ui/qt/help.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>

namespace lintrova {

bool OpenHelpContext(const std::filesystem::path& helpFolder, int context) {
  const auto page = helpFolder / (std::to_string(context) + ".html");
  std::error_code ec;
  if (!std::filesystem::exists(page, ec)) return false;
  return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(page.string())));
}

}  // namespace lintrova
