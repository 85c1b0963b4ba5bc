// The USB page of the Communication Setup dialog. No USB device manager ships
// with the program, so the page lists no devices and stays disabled.
#pragma once

#include <QWidget>

class QComboBox;

namespace lintrova {

class CDialogSerialUSB : public QWidget {
  Q_OBJECT

 public:
  explicit CDialogSerialUSB(QWidget* parent = nullptr);

 private:
  QComboBox* devices_;
};

}  // namespace lintrova
