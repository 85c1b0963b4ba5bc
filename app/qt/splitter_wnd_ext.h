// The two-by-two splitter of the main window. Its two columns are shared by
// both rows (moving the divider in one row moves it in the other), as in a
// grid; a split type shows one, two or all four cells. The sizes of hidden
// rows and columns are remembered, so switching layouts never loses them.
#pragma once

#include <QWidget>
#include <array>

class QSplitter;

namespace lintrova {

class CSplitterWndExt : public QWidget {
  Q_OBJECT

 public:
  enum SplitType { kVertical = 0, kHorizontal = 1, kNoSplit = 2, kFourViews = 3 };
  // Pane sizes below this are raised to it when stored.
  static constexpr int kMinimumPaneSize = 10;

  // `cells`: top left, top right, bottom left, bottom right.
  CSplitterWndExt(const std::array<QWidget*, 4>& cells, QWidget* parent = nullptr);

  // Shows the cells of the split type; when a remembered size is below 10,
  // all four start at 200.
  void ApplySplit(int splitType);
  int splitType() const { return splitType_; }
  bool CellVisible(int cell) const;

  // Column widths and row heights: {width0, width1, height0, height1}.
  std::array<int, 4> PaneSizes();
  void SetPaneSizes(const std::array<int, 4>& sizes);

 private:
  void RememberSizes();
  void ApplySizes();

  std::array<QWidget*, 4> cells_;
  QSplitter* rows_;
  QSplitter* top_;
  QSplitter* bottom_;
  std::array<int, 4> sizes_{200, 200, 200, 200};
  int splitType_ = kVertical;
};

}  // namespace lintrova
