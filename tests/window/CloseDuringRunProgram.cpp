// A stand-in for the program's start-up and exit path that closes its window while a run is
// held on the worker. Exit code 0 when the window closed at once and no handler of the window
// ran afterwards; 2 when the run never got going; 3 when a notification reached the window
// after it had begun to close.

#include <QApplication>
#include <QMetaObject>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <memory>

#include "ExampleInWindow.h"
#include "HeldCalculator.h"
#include "MainUnit.h"
#include "platform/Synchronizer.h"
#include "qtplatform/Application.h"
#include "qtplatform/QtSynchronizer.h"
#include "qtplatform/SpeedButton.h"

namespace {

using kelvora::TfrmMain;

// Presses Esc in the window, as the user closes it, once the worker is held in Solve and the
// window is active: Esc is a window shortcut, which only the active window receives.
void CloseWhenHeld(const std::shared_ptr<kelvora::testing::TSolveGate>& gate, TfrmMain* w) {
  if (gate->Arrivals() == 0 || !w->isActiveWindow()) {
    w->activateWindow();
    QTimer::singleShot(1, w, [gate, w] { CloseWhenHeld(gate, w); });
    return;
  }
  std::printf("held\n");
  std::fflush(stdout);
  QTest::keyClick(w, Qt::Key_Escape);
}

}  // namespace

int main(int argc, char** argv) {
  // Any locale of the caller: the texts above use '.'.
  setenv("LC_ALL", "C.UTF-8", 1);
  // A closed window keeps its problem in the test folders, not in the user's own.
  QStandardPaths::setTestModeEnabled(true);
  kelvora::Synchronizer::SetMainThread();
  kelvora::TApplication app(argc, argv);
  kelvora::TQtSynchronizer synchronizer;
  kelvora::TApplication::SetTitle(QStringLiteral("Kelvora"));

  auto gate = std::make_shared<kelvora::testing::TSolveGate>();
  kelvora::frmMain =
      new TfrmMain(kelvora::TMainServices{nullptr, kelvora::testing::HeldRuns(gate)});
  kelvora::frmMain->show();
  kelvora::testing::EnterExample(*kelvora::frmMain, kelvora::testing::example::kTarget);

  auto notifiedAfterClose = std::make_shared<int>(0);
  QTimer::singleShot(0, kelvora::frmMain, [gate, notifiedAfterClose] {
    TfrmMain* w = kelvora::frmMain;
    w->btnGo->click();
    kelvora::TPackageCalculator* calculator = w->Calculator();
    if (calculator == nullptr) return;
    for (kelvora::TNotifyEvent* event : {&calculator->OnResult, &calculator->OnFinish}) {
      *event = [notifiedAfterClose, inner = *event](kelvora::TObject* sender) {
        ++*notifiedAfterClose;  // the gate never opens: only the close can end the run
        inner(sender);
      };
    }
    CloseWhenHeld(gate, w);
  });
  QApplication::exec();

  const bool ranHeld = gate->Arrivals() == 1;
  delete kelvora::frmMain;
  kelvora::frmMain = nullptr;
  kelvora::Synchronizer::WaitForThreads();
  if (!ranHeld) return 2;
  return *notifiedAfterClose == 0 ? 0 : 3;
}
