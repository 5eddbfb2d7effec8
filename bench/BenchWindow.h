#pragma once

// The window that all the benchmarks of one program share: made and shown (offscreen) at the
// first call, destroyed by CloseShownWindow() before the application object goes.

#include <QTest>
#include <memory>

#include "MainUnit.h"

namespace kelvora::bench {

inline std::unique_ptr<TfrmMain>& ShownWindowSlot() {
  static std::unique_ptr<TfrmMain> window;
  return window;
}

// `prepare`, when given, fills the window once, right after it is first shown.
inline TfrmMain* ShownWindow(void (*prepare)(TfrmMain&) = nullptr) {
  std::unique_ptr<TfrmMain>& window = ShownWindowSlot();
  if (!window) {
    window = std::make_unique<TfrmMain>();
    window->show();
    (void)QTest::qWaitForWindowExposed(window.get());
    if (prepare) prepare(*window);
  }
  return window.get();
}

inline void CloseShownWindow() {
  ShownWindowSlot().reset();
}

}  // namespace kelvora::bench
