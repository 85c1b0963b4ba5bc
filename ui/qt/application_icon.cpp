/*
 * Collects the installed lintrova.png files, one for each listed size, into one icon, and falls
 * back to the theme icon when none is found.
 */
#include "ui/qt/application_icon.h"

#include <filesystem>
#include <string>

#include "platform/program_folders.h"

namespace lintrova {

QIcon ApplicationIcon() {
  const std::filesystem::path hicolor = ExecutableFolder().parent_path() / "share" / "icons" / "hicolor";
  QIcon icon;
  for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
    const std::string folder = std::to_string(size) + "x" + std::to_string(size);
    const auto file = hicolor / folder / "apps" / "lintrova.png";
    std::error_code ec;
    // The error_code overload stops a folder error from throwing, and sizes with no file are
    // skipped.
    if (std::filesystem::exists(file, ec)) icon.addFile(QString::fromStdString(file.string()), QSize(size, size));
  }
  if (icon.isNull()) icon = QIcon::fromTheme(QStringLiteral("lintrova"));
  return icon;
}

}  // namespace lintrova
