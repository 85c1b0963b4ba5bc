// The status bar's six panes, in order: the message pane, the break
// indicator ("Break on ..."), caps lock, num lock, the maker indicator
// "QUORIL" and "PAUSE". An indicator that is off is shown greyed; when the
// bar is too narrow for the message and every indicator, the greyed ones
// make way for the message (a lit one always stays). A seventh item, the
// response latency, follows them while the timing view option is on, and an
// eighth, the modem lines of an open serial port, while one is open. The message pane's
// tool tip holds its whole text.
#pragma once

#include <QObject>
#include <QString>
#include <array>

class QLabel;
class QStatusBar;

namespace lintrova {

class StatusPanes : public QObject {
  Q_OBJECT

 public:
  // kLatency, the device's last response latency, shows only while it has a
  // text (the timing view option is on); kModemLines, the lines a serial
  // device drives, likewise (a serial port is open).
  enum Pane { kMessage = 0, kBreak, kCaps, kNum, kMaker, kPause, kLatency, kModemLines, kCount };

  explicit StatusPanes(QStatusBar& bar);
  void SetText(int pane, const QString& text);
  void SetLit(int pane, bool lit);
  QString Text(int pane) const;
  bool Lit(int pane) const;
  QLabel* label(int pane) const { return labels_[pane]; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Arrange();
  int WidthNeeded(int pane) const;

  QStatusBar& bar_;
  std::array<QLabel*, kCount> labels_;
};

}  // namespace lintrova
