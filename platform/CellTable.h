#pragma once

#include <string>
#include <vector>

namespace kelvora {

// Cell texts addressed as (column, row), the grid's own order. The window's grid and lists
// implement it; TMemoryTable serves the command and the tests. Main thread only.
class ICellTable {
 public:
  virtual ~ICellTable() = default;
  virtual int RowCount() const = 0;
  virtual std::string Cell(int col, int row) const = 0;
  virtual void SetCell(int col, int row, const std::string& text) = 0;
};

// A plain in-memory table of cols x rows texts, all empty at first.
class TMemoryTable final : public ICellTable {
 public:
  TMemoryTable(int cols, int rows);
  int RowCount() const override { return rows_; }
  int ColCount() const { return cols_; }
  std::string Cell(int col, int row) const override;
  void SetCell(int col, int row, const std::string& text) override;

 private:
  std::size_t Index(int col, int row) const;
  int cols_;
  int rows_;
  std::vector<std::string> cells_;
};

}  // namespace kelvora
