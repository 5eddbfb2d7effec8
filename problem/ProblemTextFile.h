#pragma once

// The plain text format of a problem, read and written by kelvora-solve and the window:
//   N
//   target return
//   N expected returns
//   N rows of the covariance grid (row r, columns 1..N)
//   riskfree R                  optional: the risk-free rate
//   price ... / lot ...         optional: prices and lot sizes (see ProblemOrderText.h)
//   optional weight limits (see ProblemLimitText.h)
// Fields are split at runs of spaces and tabs, or at every ';' on a line that has one; a line
// of one field (N, the target) may end with ';', so that an empty target has a line. Blank
// lines and lines starting with '#' are skipped. Lines end at LF, CRLF or a lone CR.

#include <cstdint>
#include <istream>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "problem/Problem.h"
#include "problem/ProblemLimits.h"
#include "problem/ProblemLineReader.h"
#include "problem/ProblemOrder.h"

namespace kelvora {

// The first field of the line that gives the risk-free rate.
inline constexpr std::string_view kRiskFreeKeyword = "riskfree";

// Where each part of a problem stood in its file, for messages about its numbers.
struct ProblemTextLines {
  std::int64_t targetReturn = 0;
  std::int64_t returns = 0;
  // covRows[r - 1] is the line of grid row r.
  std::vector<std::int64_t> covRows;
  // 0 when the problem gives no risk-free rate.
  std::int64_t riskFree = 0;
  ProblemOrderLines order;
  ProblemLimitLines limits;
};

struct ProblemTextFile {
  Problem problem;
  ProblemTextLines lines;
};

// Splits a line into its fields: at every ';' when the line has one (spaces and tabs around a
// field are dropped; an empty field stays, as an empty text), else at runs of spaces and tabs.
std::vector<std::string> SplitFields(std::string_view line);

// Expects: a stream positioned at the start of a text problem file.
// Returns: the problem (N from 2 to 2000, texts as written, no names) and its line numbers.
// Fails: EProblemFileError naming the line and what was expected there; nothing is returned.
ProblemTextFile ReadProblemTextFile(std::istream& in);

// Everything a problem file holds before its covariance grid.
struct ProblemTextHead {
  int count = 0;
  std::string targetReturn;
  std::vector<std::string> returns;
  std::int64_t targetReturnLine = 0;
  std::int64_t returnsLine = 0;
};

// Receives the parts of a problem file in the file's order, while it is being read.
class IProblemTextRows {
 public:
  virtual ~IProblemTextRows() = default;
  // Once, after the line of the expected returns.
  virtual void Head(ProblemTextHead head) = 0;
  // For each grid row r = 1..count in turn: its line number and its count fields (grid
  // columns 1..count).
  virtual void GridRow(int row, std::int64_t line, std::vector<std::string> fields) = 0;
  // After the grid, when the file gives a risk-free rate: its text and line.
  virtual void RiskFree(std::string /*text*/, std::int64_t /*line*/) {}
  // Once at the end, when the file gives prices or lot sizes after its grid.
  virtual void Order(ProblemOrder /*order*/, ProblemOrderLines /*lines*/) {}
  // Once at the end, when the file has weight limits after its grid.
  virtual void Limits(ProblemLimits /*limits*/, ProblemLimitLines /*lines*/) {}
};

// Expects: as ReadProblemTextFile.
// Returns: nothing; hands each part to `rows` as soon as its line is read, so that no more
// than one line of the file is held at a time.
// Fails: as ReadProblemTextFile, possibly after parts were handed over; whatever `rows`
// throws passes through and ends the reading.
void ReadProblemTextRows(std::istream& in, IProblemTextRows& rows);

// Writes the problem in the text format, numbers as their texts. Fields are separated by a
// space, or by "; " on a line with an empty field, so that reading gives the same texts back.
// Names have no place in the format and are not written; a risk-free rate is written when the
// problem gives one. Returns false if the stream failed.
bool WriteProblemTextFile(const Problem& problem, std::ostream& out);

}  // namespace kelvora
