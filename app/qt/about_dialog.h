// The About box: the program's version and, when it is installed, the
// version of the Ovalis discovery control.
#pragma once

#include <QDialog>
#include <string>

namespace lintrova {

class CAboutDialog : public QDialog {
  Q_OBJECT

 public:
  // `controlText` is empty when the control is not installed.
  CAboutDialog(const std::string& versionText, const std::string& controlText, QWidget* parent = nullptr);
};

}  // namespace lintrova
