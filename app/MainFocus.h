#pragma once

namespace kelvora {

class TfrmMain;

// The window's keyboard order: the four inputs as designed (the count, the target, the grid,
// the returns; Tab moves between cells inside a table, Ctrl+Tab leaves it), then the buttons
// from the run button on, left to right, and round to the count again. The buttons take the
// focus by the keyboard only, so that a click leaves it where it was; Space clicks them.
// The weights list stays out of the round: F6 reaches it.
void OrderKeyboardFocus(TfrmMain& window);

}  // namespace kelvora
