#pragma once

// A two-column list of key and value: a title row, a fixed key column and a value column.
// An empty list shows one blank row.

#include "StringGrid.h"

namespace kelvora {

class TValueListEditor : public TStringGrid {
 public:
  explicit TValueListEditor(QWidget* parent = nullptr);

  void SetTitleCaptions(const QString& keyTitle, const QString& valueTitle);
  // Adds a row after the last one when `append` is set (before the current row otherwise).
  // Fills the current row instead when its key and value are both empty. Returns the row.
  int InsertRow(const QString& key, const QString& value, bool append);
  // Removes data row `row` (rows count from 1 below the title row).
  void DeleteRow(int row);
};

}  // namespace kelvora
