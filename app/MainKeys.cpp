// Keyboard filters for the security count and the target return.
#include "MainUnit.h"

namespace kelvora {

void TfrmMain::sePnKeyDown(TObject*, int&, Qt::KeyboardModifiers) {}
void TfrmMain::sePnKeyPress(TObject*, QChar&) {}
void TfrmMain::edEEKeyPress(TObject*, QChar&) {}

}  // namespace kelvora
