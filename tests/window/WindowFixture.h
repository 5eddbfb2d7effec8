#pragma once

// Shared set-up of the window tests: the application object and a window that is created,
// shown and destroyed per test (handed a recorder in place of the standard error box).

#include <QStandardPaths>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "MainUnit.h"
#include "platform/MessageReporter.h"
#include "platform/Synchronizer.h"
#include "qtplatform/Application.h"
#include "qtplatform/Resources.h"
#include "support/RecordingReporter.h"

namespace kelvora::testing {

// The window as start-up creates it: constructed, then shown at its designed size.
inline std::unique_ptr<TfrmMain> ShowMainWindow(TMainServices services = {}) {
  auto window = std::make_unique<TfrmMain>(std::move(services));
  window->show();
  if (!QTest::qWaitForWindowExposed(window.get())) return nullptr;
  QApplication::setActiveWindow(window.get());
  return window;
}

// Destroys the window the way the exit path does and lets later tests be served again.
inline void DestroyMainWindow(std::unique_ptr<TfrmMain>& window) {
  window.reset();
  Synchronizer::WaitForThreads();
  Synchronizer::ResumeServing();
}

// Whether `glyph` is cell `cell` of a two-cell `bitmap`, with the colour of the bitmap's
// bottom-left pixel transparent.
inline bool GlyphShowsCell(const QPixmap& glyph, const QImage& bitmap, int cell) {
  const int width = bitmap.width() / 2;
  const QImage shown = glyph.toImage().convertToFormat(QImage::Format_ARGB32);
  if (shown.size() != QSize(width, bitmap.height())) return false;
  const QRgb transparent = bitmap.pixel(0, bitmap.height() - 1) & RGB_MASK;
  for (int y = 0; y < bitmap.height(); ++y)
    for (int x = 0; x < width; ++x) {
      const QRgb source = bitmap.pixel(cell * width + x, y) & RGB_MASK;
      const QRgb drawn = shown.pixel(x, y);
      if (source == transparent ? qAlpha(drawn) != 0 : (drawn & RGB_MASK) != source) return false;
    }
  return true;
}

template <class T>
T* Control(QWidget* window, const char* name) {
  return window->findChild<T*>(QLatin1String(name));
}

}  // namespace kelvora::testing

// A QTest main on the program's own application object, with the recorder installed. The
// user's folders are the test ones: a closed window keeps its problem there, not in the
// user's own data folder.
#define KELVORA_WINDOW_TEST_MAIN(TestClass)                     \
  int main(int argc, char** argv) {                             \
    Q_INIT_RESOURCE(resources);                                 \
    kelvora::Synchronizer::SetMainThread();                     \
    QStandardPaths::setTestModeEnabled(true);                   \
    kelvora::TApplication app(argc, argv);                      \
    kelvora::TApplication::SetTitle(QStringLiteral("Kelvora")); \
    TestClass test;                                             \
    return QTest::qExec(&test, argc, argv);                     \
  }
