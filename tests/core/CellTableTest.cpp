/*
 * Checks an in-memory table addressed as (column, row). A new 3-by-4 table reads empty everywhere,
 * and a write lands only in its own cell. An index outside [0, count) throws std::out_of_range on
 * both read and write, and a negative size throws std::invalid_argument.
 */
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "platform/CellTable.h"

namespace kelvora {
namespace {

TEST(TMemoryTable, StartsEmptyAndKeepsCellsApart) {
  TMemoryTable table(3, 4);
  EXPECT_EQ(table.ColCount(), 3);
  EXPECT_EQ(table.RowCount(), 4);
  for (int row = 0; row < 4; ++row) {
    for (int col = 0; col < 3; ++col) EXPECT_EQ(table.Cell(col, row), "");
  }
  // (column, row) order: (1, 2) and (2, 1) are different cells.
  table.SetCell(1, 2, "a");
  table.SetCell(2, 1, "b");
  table.SetCell(2, 3, "c");
  EXPECT_EQ(table.Cell(1, 2), "a");
  EXPECT_EQ(table.Cell(2, 1), "b");
  EXPECT_EQ(table.Cell(2, 3), "c");
  EXPECT_EQ(table.Cell(0, 0), "");
}

TEST(TMemoryTable, CellOutsideTheTableThrows) {
  TMemoryTable table(3, 4);
  // Each entry steps one past an edge on one axis, plus the far corner. Column 3 is the first
  // outside 3 columns, and row 4 the first outside 4 rows.
  const std::pair<int, int> outside[] = {{-1, 0}, {3, 0}, {0, -1}, {0, 4}, {3, 4}};
  for (const auto& [col, row] : outside) {
    SCOPED_TRACE(std::to_string(col) + ", " + std::to_string(row));
    EXPECT_THROW(static_cast<void>(table.Cell(col, row)), std::out_of_range);
    EXPECT_THROW(table.SetCell(col, row, "x"), std::out_of_range);
  }
}

TEST(TMemoryTable, NegativeSizeIsRefused) {
  EXPECT_THROW(TMemoryTable(-1, 2), std::invalid_argument);
  EXPECT_THROW(TMemoryTable(2, -1), std::invalid_argument);
}

}  // namespace
}  // namespace kelvora
