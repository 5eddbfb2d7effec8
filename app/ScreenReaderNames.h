#pragma once

// Names a screen reader announces in the main window: each table by its own name (the view
// that takes the focus, not only the frame around it), each titled box by its title without
// the padding the design puts around it.

class QWidget;

namespace kelvora {

// Call once the window's controls exist.
void NameForScreenReaders(QWidget& window);

}  // namespace kelvora
