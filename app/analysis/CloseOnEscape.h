#pragma once

// Esc closes a secondary window (the analysis window, the backtest window) from any control
// in it, as Esc closes a dialog. A window-wide shortcut: it needs the window to be active.

class QWidget;

namespace kelvora {

void CloseOnEscape(QWidget* window);

}  // namespace kelvora
