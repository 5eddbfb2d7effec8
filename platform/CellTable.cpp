#include "CellTable.h"

#include <stdexcept>

namespace kelvora {

TMemoryTable::TMemoryTable(int cols, int rows) : cols_(cols), rows_(rows) {
  if (cols < 0 || rows < 0) throw std::invalid_argument("TMemoryTable: negative size");
  cells_.resize(static_cast<std::size_t>(cols) * static_cast<std::size_t>(rows));
}

std::string TMemoryTable::Cell(int col, int row) const {
  return cells_[Index(col, row)];
}

void TMemoryTable::SetCell(int col, int row, const std::string& text) {
  cells_[Index(col, row)] = text;
}

// Cells are stored row by row; a cell outside the table is a caller's fault, not a new cell.
std::size_t TMemoryTable::Index(int col, int row) const {
  if (col < 0 || col >= cols_ || row < 0 || row >= rows_) {
    throw std::out_of_range("TMemoryTable: cell (" + std::to_string(col) + ", " +
                            std::to_string(row) + ") outside " + std::to_string(cols_) + " x " +
                            std::to_string(rows_));
  }
  return static_cast<std::size_t>(row) * static_cast<std::size_t>(cols_) +
         static_cast<std::size_t>(col);
}

}  // namespace kelvora
