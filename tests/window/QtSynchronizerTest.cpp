// The Qt half of Synchronize: a worker's call is served by the main event loop, on the main
// thread, and nothing serves it once the synchronizer is gone.

#include <QEventLoop>
#include <QTimer>
#include <QtTest>

#include <atomic>
#include <functional>
#include <memory>

#include "platform/Synchronizer.h"
#include "platform/Thread.h"
#include "qtplatform/QtSynchronizer.h"

namespace kelvora {
namespace {

class TCallingThread final : public TThread {
 public:
  explicit TCallingThread(std::function<void()> call) : call_(std::move(call)) {}
  ~TCallingThread() override { WaitForEnd(); }
  std::atomic<bool> returned{false};

 protected:
  void Execute() override {
    Synchronize(call_);
    returned = true;
  }

 private:
  std::function<void()> call_;
};

}  // namespace

class QtSynchronizerTest : public QObject {
  Q_OBJECT

 private slots:
  void cleanup() {
    Synchronizer::WaitForThreads();
    Synchronizer::ResumeServing();
  }

  void callIsServedOnTheMainThreadByTheEventLoop() {
    QEventLoop loop;
    bool ranOnMain = false;
    TCallingThread thread([&] {
      ranOnMain = Synchronizer::IsMainThread();
      loop.quit();
    });
    // Destroyed before the thread, so that a failed check cannot leave the worker waiting.
    TQtSynchronizer synchronizer;
    // Only a guard against a hang: the call ends the loop long before.
    QTimer::singleShot(30000, &loop, [&] { loop.exit(1); });
    thread.Resume();
    QCOMPARE(loop.exec(), 0);
    QVERIFY(ranOnMain);
  }

  void destroyingTheSynchronizerReleasesTheWorkerWithoutRunningItsCall() {
    auto synchronizer = std::make_unique<TQtSynchronizer>();
    bool ran = false;
    TCallingThread thread([&] { ran = true; });
    thread.Resume();
    synchronizer.reset();  // before or after the call is queued: it must not run
    Synchronizer::WaitForThreads();
    QVERIFY(thread.returned);
    QCoreApplication::processEvents();
    QVERIFY(!ran);
  }
};

}  // namespace kelvora

QTEST_GUILESS_MAIN(kelvora::QtSynchronizerTest)
#include "QtSynchronizerTest.moc"
