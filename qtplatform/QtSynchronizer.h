#pragma once

// The main thread's side of TThread::Synchronize on Qt's event loop. Each call a worker
// queues posts an event to this object; handling that event serves the queue. There is one,
// created on the main thread before any worker starts and living as long as the window.

#include <QEvent>
#include <QObject>

namespace kelvora {

class TQtSynchronizer final : public QObject {
 public:
  // Records the calling thread as the main thread and installs the wake-up.
  explicit TQtSynchronizer(QObject* parent = nullptr);
  // Nothing serves the queue once this is gone: stops serving, so that a worker waiting now
  // or later returns without running its call, and removes the wake-up.
  ~TQtSynchronizer() override;
  TQtSynchronizer(const TQtSynchronizer&) = delete;
  TQtSynchronizer& operator=(const TQtSynchronizer&) = delete;

 protected:
  bool event(QEvent* event) override;

 private:
  static QEvent::Type ServeEvent();
};

}  // namespace kelvora
