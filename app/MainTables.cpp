// Input tables: resizing, edit masks, mirroring, clearing, normalising.
#include "MainUnit.h"

namespace kelvora {

void TfrmMain::sePnChange(TObject* /*Sender*/) {}
void TfrmMain::ClearTables() {}
void TfrmMain::sgCovTableGetEditMask(TObject*, int, int, QString&) {}
void TfrmMain::veEffectGetEditMask(TObject*, int, int, QString&) {}
void TfrmMain::sgCovTableSetEditText(TObject*, int, int, const QString&) {}
void TfrmMain::NormalizeTables() {}

}  // namespace kelvora
