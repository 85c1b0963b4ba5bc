// Plays a user in front of modal dialogs: each step is offered the active
// modal window until it says it has dealt with it, then the next step is.
#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <deque>
#include <functional>

namespace lintrova::discovery {

class ModalScript {
 public:
  using Step = std::function<bool(QWidget* modal)>;
  ModalScript() {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      QWidget* modal = QApplication::activeModalWidget();
      if (!steps_.empty() && modal && steps_.front()(modal)) steps_.pop_front();
    });
    timer_.start(30);
  }
  void Then(Step step) { steps_.push_back(std::move(step)); }
  bool Done() const { return steps_.empty(); }

 private:
  QTimer timer_;
  std::deque<Step> steps_;
};

}  // namespace lintrova::discovery
