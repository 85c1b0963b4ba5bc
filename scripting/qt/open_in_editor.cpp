/*
 * Opens a written script through the first way that works: the desktop's default application
 * through Qt, then $VISUAL or $EDITOR in a terminal, then a message naming the file.
 */
#include "scripting/qt/open_in_editor.h"

#include <QDesktopServices>
#include <QProcess>
#include <QUrl>
#include <cstdlib>

namespace lintrova {

namespace {

bool OpenWithEditorVariable(const std::string& path) {
  for (const char* variable : {"VISUAL", "EDITOR"}) {
    const char* editor = std::getenv(variable);
    // An unset or empty variable is skipped, so VISUAL falls through to EDITOR.
    if (editor == nullptr || *editor == '\0') continue;
    // A console editor needs a terminal of its own.
    if (QProcess::startDetached(QStringLiteral("x-terminal-emulator"),
                                {QStringLiteral("-e"), QString::fromLocal8Bit(editor), QString::fromStdString(path)}))
      return true;
  }
  return false;
}

}  // namespace

void OpenInEditor(const std::string& path, UserPrompt& prompt) {
  if (QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)))) return;
  if (OpenWithEditorVariable(path)) return;
  PromptMessage told;
  told.text = "The script was written to\n\n" + path +
              "\n\nNo program was found to open it; please open it with a text editor.";
  told.icon = PromptIcon::Information;
  prompt.Show(told);
}

}  // namespace lintrova
