#pragma once

// The window's faces: Liberation Sans (Cyrillic included), loaded from the Debian font
// package so that the window looks the same on every machine, also offscreen.

#include <QFont>

namespace kelvora {

// Loads the regular and bold faces once and makes the regular one at 11 pixels the
// application's default font.
void LoadApplicationFonts();

// The sans-serif face at `pixelSize`, bold when asked.
QFont SansFont(int pixelSize, bool bold = false);

}  // namespace kelvora
