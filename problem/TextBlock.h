#pragma once

// A block of numbers pasted from a spreadsheet, a text editor or this program: rows at line
// ends (LF, CRLF or CR), fields at tabs when the block has a tab, else at ';' when it has
// one, else at runs of spaces. Each field is a number with a decimal comma or point, or empty
// (a spreadsheet's empty cell: between tabs or ';', or a blank line of a one-column block).
// Blank lines before and after the block are dropped.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kelvora {

struct TextBlock {
  int rows = 0;
  int columns = 0;
  // rows x columns number texts with the caller's decimal separator, row after row.
  std::vector<std::string> cells;

  // Addressed as the grids address their cells: (column, row), both from 1.
  const std::string& Cell(int column, int row) const {
    return cells[static_cast<std::size_t>(row - 1) * static_cast<std::size_t>(columns) +
                 static_cast<std::size_t>(column - 1)];
  }
};

enum class TextBlockStatus {
  Read,
  // Nothing but blanks and line ends.
  Empty,
  // A field is not a number: the first one, row by row.
  NotANumber,
  // A row has fewer fields than the first row.
  ShortRow,
  // A row has more fields than the first row.
  LongRow,
};

// A field of the block, from 1: for ShortRow the first field missing (`text` empty), for
// LongRow the first extra one.
struct TextBlockField {
  int row = 0;
  int column = 0;
  std::string text;
};

struct TextBlockResult {
  TextBlockStatus status = TextBlockStatus::Empty;
  // Read: the block.
  TextBlock block;
  // NotANumber, ShortRow, LongRow: where.
  TextBlockField field;
};

// Expects: the pasted text. Returns: the block, every number with its decimal mark replaced
// by `separator`, or why there is none. Never throws for any text.
TextBlockResult ParseTextBlock(std::string_view text, char separator);

// The message a user sees for a block that was not read (Russian), naming the row and the
// column of the block and the field found there; empty for a block that was read.
std::string TextBlockErrorText(const TextBlockResult& result);

}  // namespace kelvora
