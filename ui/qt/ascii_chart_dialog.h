// The modeless ASCII chart: the 128 codes in four blocks of 32 side by side,
// each with its decimal and hexadecimal value and its character; the control
// characters of the first block also with their names.
#pragma once

#include <QDialog>

class QTableWidget;

namespace lintrova {

class CDialogAsciiChart : public QDialog {
  Q_OBJECT

 public:
  explicit CDialogAsciiChart(QWidget* parent = nullptr);
  QTableWidget* table() const { return table_; }

 private:
  QTableWidget* table_;
};

}  // namespace lintrova
