// The four views of the splitter. Each is a caption bar 17 pixels high (the
// caption text one line, vertically centred, left-aligned after its three
// leading blanks) above a text control that fills the rest. The terminal
// view (top left) is the one typed input belongs to; the others hand the
// focus and every typed character to it.
#pragma once

#include <QWidget>

#include "traffic/qt/rich_edit_comm.h"

namespace lintrova {

inline constexpr int kCaptionBarHeight = 17;

class CaptionBar : public QWidget {
  Q_OBJECT

 public:
  explicit CaptionBar(QWidget* parent = nullptr);
  void SetText(const QString& text);
  QString Text() const { return text_; }
  QSize sizeHint() const override;

 signals:
  void painted();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString text_;
};

class CPaneView : public QWidget {
  Q_OBJECT

 public:
  CPaneView(int pane, RequestQueue& requests, QWidget* parent = nullptr);
  CRichEditComm* edit() const { return edit_; }
  CaptionBar* caption() const { return caption_; }
  int pane() const { return edit_->pane(); }
  // Puts `bar` (the find bar) between the caption and the text, taking it
  // from the view that had it.
  void HostFindBar(QWidget* bar);

 signals:
  // Once, when the view is painted for the first time.
  void firstPainted();

 private:
  CaptionBar* caption_;
  CRichEditComm* edit_;
  bool painted_ = false;
};

// The four roles; their behaviour differs only in where typed input goes.
class CTopLeftView final : public CPaneView {
  Q_OBJECT
 public:
  CTopLeftView(RequestQueue& requests, QWidget* parent = nullptr) : CPaneView(0, requests, parent) {}
};
class CTopRightView final : public CPaneView {
  Q_OBJECT
 public:
  CTopRightView(RequestQueue& requests, QWidget* parent = nullptr) : CPaneView(1, requests, parent) {}
};
class CBottomLeftView final : public CPaneView {
  Q_OBJECT
 public:
  CBottomLeftView(RequestQueue& requests, QWidget* parent = nullptr) : CPaneView(2, requests, parent) {}
};
class CBottomRightView final : public CPaneView {
  Q_OBJECT
 public:
  CBottomRightView(RequestQueue& requests, QWidget* parent = nullptr) : CPaneView(3, requests, parent) {}
};

}  // namespace lintrova
