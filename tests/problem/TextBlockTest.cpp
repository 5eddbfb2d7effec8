// Pasted blocks of numbers: the forms spreadsheets and editors put on the clipboard, and the
// first bad field named.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "problem/TextBlock.h"

namespace kelvora {
namespace {

using Cells = std::vector<std::string>;

// Every case is parsed with a comma as the separator, so a point typed as the decimal mark comes
// back as a comma. Blank lines before and after the block are dropped, while an empty line inside
// a one-column block stays as an empty cell: two blank lines, 1, a blank line, 2,5 and a line of
// spaces give three rows, "1", "" and "2,5".
TEST(TextBlockTest, ReadsWhatSpreadsheetsAndEditorsPaste) {
  struct Case {
    const char* name;
    std::string text;
    int rows;
    int columns;
    Cells cells;
  };
  const Case cases[] = {
      {"tabs, decimal commas, CRLF, final line end",
       "0,1\t0,2\t0,3\r\n1\t-2,5E-3\t3\r\n",
       2,
       3,
       {"0,1", "0,2", "0,3", "1", "-2,5E-3", "3"}},
      {"tabs, decimal points, empty cells",
       "0.1\t\t0.3\n\t0.5\t\n",
       2,
       3,
       {"0,1", "", "0,3", "", "0,5", ""}},
      {"semicolons with spaces", " 1,5 ; 2 \n3;4\n", 2, 2, {"1,5", "2", "3", "4"}},
      {"runs of spaces", "  1.5   2\n3  4   \n\n\n", 2, 2, {"1,5", "2", "3", "4"}},
      {"one cell", "0,25", 1, 1, {"0,25"}},
      {"one column with an empty cell, blank lines around",
       "\n\n1\n\n2,5\n  \n",
       3,
       1,
       {"1", "", "2,5"}},
      {"CR line ends", "1\t2\r3\t4\r", 2, 2, {"1", "2", "3", "4"}},
  };
  for (const Case& c : cases) {
    // The status is checked first and stops the case, since rows, columns and cells mean nothing
    // for a block that did not read; the error text then says which field failed.
    const TextBlockResult result = ParseTextBlock(c.text, ',');
    ASSERT_EQ(result.status, TextBlockStatus::Read) << c.name << ": " << TextBlockErrorText(result);
    EXPECT_EQ(result.block.rows, c.rows) << c.name;
    EXPECT_EQ(result.block.columns, c.columns) << c.name;
    EXPECT_EQ(result.block.cells, c.cells) << c.name;
  }
  // With a point as the separator, the commas turn into points. Cell takes the column first, then
  // the row, both counted from 1, so Cell(1, 2) is the first field of the second line, "3".
  const TextBlockResult pointed = ParseTextBlock("1,5\t2\n3\t4,25", '.');
  EXPECT_EQ(pointed.block.Cell(1, 1), "1.5");
  EXPECT_EQ(pointed.block.Cell(2, 2), "4.25");
  EXPECT_EQ(pointed.block.Cell(1, 2), "3");
}

// Fields count from 1, and scanning goes line by line. In the word case row 2, column 2 is named
// although "5x" in row 3 is bad too. A short row names the first missing column with empty text,
// and a long row names the first extra field.
TEST(TextBlockTest, NamesTheFirstFieldThatIsNotANumber) {
  struct Case {
    const char* name;
    std::string text;
    TextBlockStatus status;
    TextBlockField field;
    const char* message;
  };
  const Case cases[] = {
      {"empty", " \r\n\t\n", TextBlockStatus::Empty, {}, "В буфере обмена нет чисел для вставки."},
      {"a word",
       "1\t2\n3\tабв\n\t5x\n",
       TextBlockStatus::NotANumber,
       {2, 2, "абв"},
       "Вставляемый блок: строка 2, столбец 2: \"абв\" не число."},
      {"both marks",
       "1.000,5 2\n",
       TextBlockStatus::NotANumber,
       {1, 1, "1.000,5"},
       "Вставляемый блок: строка 1, столбец 1: \"1.000,5\" не число."},
      // Commas are decimal marks, never delimiters, when pasting.
      {"comma-delimited",
       "1,2,3\n",
       TextBlockStatus::NotANumber,
       {1, 1, "1,2,3"},
       "Вставляемый блок: строка 1, столбец 1: \"1,2,3\" не число."},
      {"short row",
       "1\t2\t3\n4\t5\n",
       TextBlockStatus::ShortRow,
       {2, 3, ""},
       "Вставляемый блок не прямоугольный: строка 2, столбец 3: в строке меньше полей, чем в "
       "первой."},
      {"long row",
       "1 2\n3 4\n5 6 7\n",
       TextBlockStatus::LongRow,
       {3, 3, "7"},
       "Вставляемый блок не прямоугольный: строка 3, столбец 3: лишнее поле \"7\", в первой "
       "строке полей меньше."},
  };
  for (const Case& c : cases) {
    const TextBlockResult result = ParseTextBlock(c.text, ',');
    EXPECT_EQ(result.status, c.status) << c.name;
    EXPECT_EQ(result.field.row, c.field.row) << c.name;
    EXPECT_EQ(result.field.column, c.field.column) << c.name;
    EXPECT_EQ(result.field.text, c.field.text) << c.name;
    // On every failure the block is left without cells, so nothing from a partly read paste can be
    // used.
    EXPECT_TRUE(result.block.cells.empty()) << c.name;
    EXPECT_EQ(TextBlockErrorText(result), c.message) << c.name;
  }
}

}  // namespace
}  // namespace kelvora
