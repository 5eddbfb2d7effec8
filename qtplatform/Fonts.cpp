/*
 * Registers the two font files once per process, then sets the application font; SansFont builds
 * the family face at any pixel size.
 */
#include "Fonts.h"

#include <QApplication>
#include <QFontDatabase>

namespace kelvora {
namespace {
constexpr const char* kFamily = "Liberation Sans";
constexpr const char* kFontDir = "/usr/share/fonts/truetype/liberation2/";
constexpr int kDefaultPixelSize = 11;
}  // namespace

void LoadApplicationFonts() {
  // The static's initialiser runs on the first call only, so repeated calls register nothing twice
  // but still reset the application font.
  static const bool kLoaded = [] {
    // Offscreen rendering does not always see the system's font configuration.
    for (const char* file : {"LiberationSans-Regular.ttf", "LiberationSans-Bold.ttf"})
      QFontDatabase::addApplicationFont(QString::fromLatin1(kFontDir) + QLatin1String(file));
    return true;
  }();
  (void)kLoaded;
  // Runs on every call, so a font set in between is replaced.
  QApplication::setFont(SansFont(kDefaultPixelSize));
}

QFont SansFont(int pixelSize, bool bold) {
  QFont font(QString::fromLatin1(kFamily));
  // The hint lets Qt pick another sans-serif face when the family is not found.
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(pixelSize);
  font.setBold(bold);
  return font;
}

}  // namespace kelvora
