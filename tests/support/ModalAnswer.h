#pragma once

// Answers a modal dialog from the event loop while the dialog's own loop runs.

#include <QApplication>
#include <QTimer>
#include <functional>

namespace kelvora::testing {

// Answers every modal dialog of type T shown while it lives, from the event loop: the step
// runs again on each tick until the dialog has gone (a file dialog still loading its folder
// may ignore the first accept).
template <class T>
class ModalAnswer {
 public:
  explicit ModalAnswer(std::function<void(T*)> step) {
    QObject::connect(&timer_, &QTimer::timeout, [step] {
      auto* dialog = dynamic_cast<T*>(QApplication::activeModalWidget());
      if (dialog != nullptr && dialog->isVisible()) step(dialog);
    });
    timer_.start(20);
  }

 private:
  QTimer timer_;
};

}  // namespace kelvora::testing
