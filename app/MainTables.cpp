// Input tables: resizing, edit masks, mirroring, clearing, normalising.
#include <QCoreApplication>

#include "MainUnit.h"
#include "qtplatform/Edit.h"
#include "qtplatform/SpeedButton.h"
#include "qtplatform/SpinEdit.h"
#include "qtplatform/StringGrid.h"
#include "qtplatform/ValueListEditor.h"

namespace kelvora {

// The count is read afresh at every test: pending messages are processed between the steps,
// so the loops end at whatever the spin edit shows when they test it.
void TfrmMain::sePnChange(TObject* /*Sender*/) {
  const int old = sgCovTable->RowCount();
  sePn->setEnabled(false);
  sgCovTable->SetRowCount(sePn->Value() + 1);
  sgCovTable->SetColCount(sePn->Value() + 1);
  if (sePn->Value() < old) {
    for (int k = old - 1; k >= sePn->Value() + 1; --k) {
      veWeigth->DeleteRow(k);
      veEffect->DeleteRow(k);
      QCoreApplication::processEvents();
    }
  } else {
    for (int k = old; k <= sePn->Value(); ++k) {
      for (int r = 1; r <= sePn->Value(); ++r) {
        sgCovTable->SetCells(k, r, FZeroText);
        sgCovTable->SetCells(r, k, FZeroText);
        QCoreApplication::processEvents();
      }
      const QString number = QString::number(k);
      sgCovTable->SetCells(0, k, number);
      sgCovTable->SetCells(k, 0, number);
      veWeigth->InsertRow(number, FZeroText, true);
      veEffect->InsertRow(number, FZeroText, true);
    }
  }
  sePn->setEnabled(true);
  sePn->setFocus();
}

// Headers, keys, the mirror toggle and the minimum risk stay as they are.
void TfrmMain::ClearTables() {
  const int cols = sgCovTable->ColCount();
  const int rows = sgCovTable->RowCount();
  for (int r = 1; r < rows; ++r) {
    for (int c = 1; c < cols; ++c) sgCovTable->SetCells(c, r, FZeroText);
    veWeigth->SetCells(1, r, FZeroText);
    veEffect->SetCells(1, r, FZeroText);
  }
  edEE->setText(FZeroText);
}

// A variance has no sign and one integer digit; a covariance may take a sign instead of its
// second integer digit.
void TfrmMain::sgCovTableGetEditMask(TObject* /*Sender*/, int ACol, int ARow, QString& Value) {
  Value = (ACol != ARow ? QStringLiteral("!#") : QStringLiteral("!")) + FZeroText +
          QStringLiteral(";1;_");
}

void TfrmMain::veEffectGetEditMask(TObject* /*Sender*/, int /*ACol*/, int /*ARow*/,
                                   QString& Value) {
  Value = QStringLiteral("!0") + FZeroText + QStringLiteral(";1;_");
}

// A write from code raises no edit-text event, so mirroring never chains.
void TfrmMain::sgCovTableSetEditText(TObject* /*Sender*/, int ACol, int ARow,
                                     const QString& Value) {
  if (btnDepend->Down() && ACol != ARow) sgCovTable->SetCells(ARow, ACol, Value);
}

// The masks leave blanks for positions never typed: in the grid they are dropped (an empty
// sign position vanishes), in the returns a blank digit reads as 0 where it stands.
void TfrmMain::NormalizeTables() {
  for (int i = 1; i < sgCovTable->RowCount(); ++i) {
    for (int r = 1; r < sgCovTable->ColCount(); ++r) {
      QString text = sgCovTable->Cells(i, r);
      text.remove(QLatin1Char(' '));
      sgCovTable->SetCells(i, r, text);
    }
    QString value = veEffect->Cells(1, i);
    value.replace(QLatin1Char(' '), QLatin1Char('0'));
    veEffect->SetCells(1, i, value);
  }
}

}  // namespace kelvora
