#pragma once

// The spreadsheet layout of a problem (CSV), as a person lays it out in a spreadsheet:
//   Бумага;A;B;C                   the label, then the N names of the securities
//   Доходность;0,1;0,15;0,2        the label, then the N expected returns
//   A;0,04;0,01;0                  N rows of the covariance grid, each labelled (by a name)
//   B;0,01;0,09;0,02
//   C;0;0,02;0,16
//   Целевая доходность;0,15        the label, then the target return
//   Безрисковая ставка;0,05        optional: the label, then the risk-free rate
//   Цена;271,9;6850;100            optional, either order: the label, then N prices
//   Лот;10;1;1                     optional: the label, then N lot sizes (empty: not given,
//                                  also at the end of a shorter row)
//   Мин. доля;0;0;-0,1             optional: the lowest weight of each security (empty: none)
//   Макс. доля;0,5;;0,3            optional: the highest weight of each security
//   Группа;Акции;0,2;0,6;1;3       optional, a row per group: its name, its lower and upper
//                                  limits (empty: none), the numbers of its securities
// Rows are known by their position; the first cell of a row is its label, read only to make
// a message clearer. N is the number of names, or of returns where that row is longer (names
// left empty at the end of the row). Every row is read by ReadCsvTable, so ';', ',' or tab
// delimiters, quoted fields, a byte-order mark, CRLF and trailing empty cells are all accepted. A
// value is a number with a decimal comma or point, or empty.

#include <ostream>
#include <string_view>

#include "problem/Problem.h"
#include "problem/ProblemLineReader.h"
#include "problem/ProblemTextFile.h"

namespace kelvora {

inline constexpr std::string_view kCsvNamesLabel = "Бумага";
inline constexpr std::string_view kCsvReturnsLabel = "Доходность";
inline constexpr std::string_view kCsvTargetLabel = "Целевая доходность";
inline constexpr std::string_view kCsvRiskFreeLabel = "Безрисковая ставка";
inline constexpr std::string_view kCsvPriceLabel = "Цена";
inline constexpr std::string_view kCsvLotLabel = "Лот";
inline constexpr std::string_view kCsvLowerLabel = "Мин. доля";
inline constexpr std::string_view kCsvUpperLabel = "Макс. доля";
inline constexpr std::string_view kCsvGroupLabel = "Группа";

struct ProblemCsvFile {
  Problem problem;
  ProblemTextLines lines;
};

// Expects: the whole text of a file.
// Returns: the problem (N from 2 to 2000, names as written, every number with its decimal
// mark replaced by `separator`, empty values as empty texts) and its line numbers. When every
// name is empty the problem has no names.
// Fails: EProblemFileError naming the line, the field and what was expected there; nothing
// is returned.
ProblemCsvFile ReadProblemCsvFile(std::string_view text, char separator);

// Writes the problem in the spreadsheet layout with ';' between fields and CRLF line ends;
// a problem without names gets the names 1..N. Number texts are written with `separator` as
// their decimal mark, empty texts as "", other texts as they are (reading refuses them,
// naming their field). Returns false if the stream failed.
bool WriteProblemCsvFile(const Problem& problem, char separator, std::ostream& out);

}  // namespace kelvora
