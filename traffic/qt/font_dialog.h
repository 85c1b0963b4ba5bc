// The pane font chooser: the faces of the system with the fixed-pitch ones
// marked (bold in the list, and "MONOSPACED" in blue beside the sample while
// such a face is chosen, since a terminal's columns only line up in one),
// the point sizes, and a sample.
#pragma once

#include <QDialog>

#include "settings/settings.h"

class QLabel;
class QListWidget;
class QComboBox;

namespace lintrova {

class CDialogXFont : public QDialog {
  Q_OBJECT

 public:
  CDialogXFont(const PaneFont& current, QWidget* parent = nullptr);
  PaneFont Chosen() const;
  QString Face() const;
  int Points() const;
  bool MonospacedShown() const;
  void SelectFace(const QString& face);
  void SelectPoints(int points);

 private:
  void FaceChanged();
  void UpdateSample();

  PaneFont base_;
  QListWidget* faces_;
  QComboBox* sizes_;
  QLabel* sample_;
  QLabel* monospaced_;
};

}  // namespace lintrova
