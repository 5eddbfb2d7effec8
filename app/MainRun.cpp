// Run control: starting and stopping a calculation, and the status display.
#include "MainUnit.h"

namespace kelvora {

void TfrmMain::btnClick(TObject* Sender) {
  if (Sender == reinterpret_cast<TObject*>(btnClear)) ClearTables();
}
void TfrmMain::StartCalculation() {}
void TfrmMain::StopCalculation() {}
void TfrmMain::CalcStarted(TObject*) {}
void TfrmMain::CalcResult(TObject*) {}
void TfrmMain::CalcFinished(TObject*) {}

}  // namespace kelvora
