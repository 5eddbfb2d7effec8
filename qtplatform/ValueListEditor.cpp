#include "ValueListEditor.h"

namespace kelvora {

TValueListEditor::TValueListEditor(QWidget* parent) : TStringGrid(parent) {
  SetColCount(2);
  SetRowCount(2);
  SetFixedCols(1);
  SetFixedRows(1);
  LetLastColumnFill();
}

void TValueListEditor::SetTitleCaptions(const QString& keyTitle, const QString& valueTitle) {
  SetCells(0, 0, keyTitle);
  SetCells(1, 0, valueTitle);
}

int TValueListEditor::InsertRow(const QString& key, const QString& value, bool append) {
  int row = Row();
  if (Cells(0, row).isEmpty() && Cells(1, row).isEmpty()) {
    // The blank row of an empty list takes the first insertion.
  } else if (append) {
    row = RowCount();
    SetRowCount(row + 1);
  } else {
    InsertEmptyRow(row);
  }
  SetCells(0, row, key);
  SetCells(1, row, value);
  return row;
}

void TValueListEditor::DeleteRow(int row) {
  if (row < 1 || row >= RowCount()) return;
  if (RowCount() == 2) {
    // The last row goes blank: an empty list still shows one row.
    SetCells(0, row, QString());
    SetCells(1, row, QString());
    return;
  }
  RemoveRow(row);
}

}  // namespace kelvora
