#include "qtplatform/QtSynchronizer.h"

#include <QCoreApplication>

#include "platform/Synchronizer.h"

#if defined(__SANITIZE_THREAD__)
extern "C" void __tsan_acquire(void* address);
extern "C" void __tsan_release(void* address);
#endif

namespace kelvora {
namespace {

// Qt's libraries are not built with ThreadSanitizer: the lock inside postEvent that orders
// the worker's construction of an event before the main thread's reading of it is invisible
// to it. These two tell it of that order; elsewhere they do nothing.
void MarkPosted(void* event) {
#if defined(__SANITIZE_THREAD__)
  __tsan_release(event);
#else
  (void)event;
#endif
}

void MarkReceived(void* event) {
#if defined(__SANITIZE_THREAD__)
  __tsan_acquire(event);
#else
  (void)event;
#endif
}

}  // namespace

TQtSynchronizer::TQtSynchronizer(QObject* parent) : QObject(parent) {
  Synchronizer::SetMainThread();
  // Runs on the worker under the queue's lock; posting an event is safe from any thread, and
  // once the wake-up is removed no post can reach this object any more.
  Synchronizer::SetWakeUp([this] {
    auto* event = new QEvent(ServeEvent());
    MarkPosted(event);
    QCoreApplication::postEvent(this, event);
  });
}

TQtSynchronizer::~TQtSynchronizer() {
  Synchronizer::StopServing();
  Synchronizer::SetWakeUp(nullptr);
}

QEvent::Type TQtSynchronizer::ServeEvent() {
  static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
  return type;
}

// Posted events are delivered between two handlers by the main event loop, and also by any
// nested loop that a handler runs: a modal message box (the standard error box, the
// unreadable-cell box, the math-error box) or QCoreApplication::processEvents. So a call
// can be served inside a handler that runs such a loop. That is harmless here:
// - the unreadable-cell box is shown inside Start before the worker is resumed, when no
//   call can be queued yet;
// - the math-error box is itself a call of the worker, which waits in it and queues nothing
//   else meanwhile;
// - while a run goes on the window has locked its inputs (the tables, N, the target return
//   and the clear button), so no handler that could open a box or process messages edits
//   what PublishResult writes or reads; the calls change only the weights list, the minimum
//   risk and the run state, which those locked inputs leave alone.
bool TQtSynchronizer::event(QEvent* event) {
  MarkReceived(event);
  if (event->type() != ServeEvent()) return QObject::event(event);
  Synchronizer::CheckSynchronize();
  return true;
}

}  // namespace kelvora
