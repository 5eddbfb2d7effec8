// Input tables: resizing, edit masks, mirroring, clearing, normalising.
#include "MainUnit.h"
#include "qtplatform/Edit.h"
#include "qtplatform/SpeedButton.h"
#include "qtplatform/SpinEdit.h"
#include "qtplatform/StaticText.h"
#include "qtplatform/StringGrid.h"
#include "qtplatform/ValueListEditor.h"

namespace kelvora {
namespace {

QString WithoutBlanks(QString text) {
  return text.remove(QLatin1Char(' '));
}

}  // namespace

// Each table grows or shrinks in one step, new cells already holding the zero text, so that
// views and screen readers hear of one change a table (row by row, a screen reader that had
// read the cells took minutes over N = 100). Nothing yields to the event loop in between: a
// click or a key that arrives meanwhile is handled after the resize, on tables of one size.
void TfrmMain::sePnChange() {
  const int old = sgCovTable->RowCount() - 1;
  const int count = sePn->Value();
  sePn->setEnabled(false);
  sgCovTable->SetRowCount(count + 1, FZeroText);
  sgCovTable->SetColCount(count + 1, FZeroText);
  veWeigth->SetRowCount(count + 1, FZeroText);
  veEffect->SetRowCount(count + 1, FZeroText);
  for (int k = old + 1; k <= count; ++k) {
    const QString number = QString::number(k);
    sgCovTable->SetCells(0, k, number);
    sgCovTable->SetCells(k, 0, number);
    veWeigth->SetCells(0, k, number);
    veEffect->SetCells(0, k, number);
  }
  sePn->setEnabled(true);
  sePn->setFocus();
}

// Headers, keys and the mirror toggle stay as they are; the result goes with the values it
// was computed from, so the minimum risk reads as before any run.
void TfrmMain::ClearTables() {
  const int cols = sgCovTable->ColCount();
  const int rows = sgCovTable->RowCount();
  for (int r = 1; r < rows; ++r) {
    for (int c = 1; c < cols; ++c) sgCovTable->SetCells(c, r, FZeroText);
    veWeigth->SetCells(1, r, FZeroText);
    veEffect->SetCells(1, r, FZeroText);
  }
  edEE->setText(FZeroText);
  ClearResult();
}

// The minimum risk and the full-precision weights belong to the values they were computed from.
void TfrmMain::ClearResult() {
  stMinRisk->setText(QStringLiteral("0"));
  FLastWeights.clear();
}

// A variance has no sign and one integer digit; a covariance may take a sign instead of its
// second integer digit.
QString TfrmMain::sgCovTableGetEditMask(int ACol, int ARow) const {
  return (ACol != ARow ? QStringLiteral("!#") : QStringLiteral("!")) + FZeroText +
         QStringLiteral(";1;_");
}

QString TfrmMain::veEffectGetEditMask(int /*ACol*/, int /*ARow*/) const {
  return QStringLiteral("!0") + FZeroText + QStringLiteral(";1;_");
}

// A write from code emits no editTextSet, so mirroring never chains.
void TfrmMain::sgCovTableSetEditText(int ACol, int ARow, const QString& Value) {
  if (btnDepend->Down() && ACol != ARow) sgCovTable->SetCells(ARow, ACol, Value);
}

// An open cell editor is handed back first: written back after the tables were read, it
// would show a text other than the one used. The masks leave a blank for every position
// never typed; dropping them keeps each typed digit in its place ("7 ," reads 7, "5 ,5" 5,5,
// and an empty sign position vanishes).
void TfrmMain::NormalizeTables() {
  sgCovTable->SetEditorMode(false);
  veEffect->SetEditorMode(false);
  for (int i = 1; i < sgCovTable->RowCount(); ++i) {
    for (int r = 1; r < sgCovTable->ColCount(); ++r)
      sgCovTable->SetCells(i, r, WithoutBlanks(sgCovTable->Cells(i, r)));
    veEffect->SetCells(1, i, WithoutBlanks(veEffect->Cells(1, i)));
  }
}

}  // namespace kelvora
