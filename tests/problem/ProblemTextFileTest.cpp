// The problem value through its text format and its numbers.
#include <gtest/gtest.h>

#include <sstream>

#include "platform/CellTable.h"
#include "problem/ProblemLineReader.h"
#include "problem/ProblemTextFile.h"
#include "problem/ProblemValues.h"
#include "problem/TableProblem.h"

namespace kelvora {
namespace {

// Three securities in decimal commas, with one cell in exponent form, all kept as texts. covGrid
// is stored row by row, so its fourth text is the cell in column 1, row 2.
Problem ThreeSecurities() {
  Problem p = Problem::WithCount(3);
  p.targetReturn = "0,15";
  p.returns = {"0,1", "0,15", "0,2"};
  // Row 2 column 1 differs from row 1 column 2, to show the grid's addressing survives.
  p.covGrid = {"0,04",      "0,01",  "0",     //
               "0,0123456", "9E-2",  "0,02",  //
               "0",         "-0,02", "0,16"};
  return p;
}

ProblemTextFile ReadText(const std::string& text) {
  std::istringstream in(text);
  return ReadProblemTextFile(in);
}

TEST(ProblemTextFileTest, WriteThenReadGivesTheSameTextsBack) {
  // Three variants must come back equal: the plain problem, one with cell (column 2, row 3)
  // emptied, and one with a risk-free rate.
  for (Problem p : {ThreeSecurities(),
                    [] {
                      Problem withEmpty = ThreeSecurities();
                      withEmpty.CovCell(2, 3).clear();
                      return withEmpty;
                    }(),
                    [] {
                      Problem withRate = ThreeSecurities();
                      withRate.riskFree = "0,05";
                      return withRate;
                    }()}) {
    std::ostringstream out;
    ASSERT_TRUE(WriteProblemTextFile(p, out));
    const ProblemTextFile back = ReadText(out.str());
    EXPECT_EQ(back.problem, p) << out.str();
  }
}

TEST(ProblemTextFileTest, RemembersTheLineOfEachPart) {
  const ProblemTextFile f = ReadText("# comment\n2\n\n0.1\n0.1 0.2\n1 0\n# between\n0 1\n");
  EXPECT_EQ(f.lines.targetReturn, 4);
  EXPECT_EQ(f.lines.returns, 5);
  EXPECT_EQ(f.lines.covRows, (std::vector<std::int64_t>{6, 8}));
  EXPECT_EQ(f.problem.CovCell(1, 2), "0");
  EXPECT_EQ(f.lines.riskFree, 0);
  EXPECT_EQ(f.problem.riskFree, "");
  // A riskfree line after a blank line, split by ';', keeps its decimal comma as text.
  const ProblemTextFile rate = ReadText("2\n0.1\n0.1 0.2\n1 0\n0 1\n\nriskfree;0,03\n");
  EXPECT_EQ(rate.lines.riskFree, 7);
  EXPECT_EQ(rate.problem.riskFree, "0,03");
}

TEST(ProblemTextFileTest, RefusesAMalformedRiskFreeLine) {
  // riskfree takes exactly one value. After it only the end of the file may follow, so a second
  // riskfree line is refused.
  const std::string head = "2\n0.1\n0.1 0.2\n1 0\n0 1\n";
  const std::pair<std::string, std::string> cases[] = {
      {"riskfree\n",
       "строка 6: ожидалось «riskfree R» (R: безрисковая ставка), найдено \"riskfree\""},
      {"riskfree 0.1 0.2\n",
       "строка 6: ожидалось «riskfree R» (R: безрисковая ставка), найдено \"riskfree 0.1 0.2\""},
      {"riskfree 0.1\nriskfree 0.2\n",
       "строка 7: после строки безрисковой ставки ожидался конец файла, найдено \"riskfree 0.2\""},
  };
  for (const auto& [tail, message] : cases) {
    try {
      (void)ReadText(head + tail);
      ADD_FAILURE() << tail;
    } catch (const EProblemFileError& e) {
      EXPECT_EQ(e.what(), message);
    }
  }
}

// Line numbers past 2^31 and 2^32 without that many real lines: the reader continues the
// numbering of lines consumed before it, and every number on the way is 64-bit.
TEST(ProblemLineReaderTest, CountsPastTwoToTheThirtyFirstAndThirtySecond) {
  // The reader numbers lines from before + 1. Line a is before + 1, the blank line and the comment
  // are skipped but counted, and b is before + 4. The line of 200 'x' is before + 5 and is over
  // the 100-byte limit passed to NextLine, so it throws.
  for (const std::int64_t before : {(std::int64_t{1} << 31) - 2, (std::int64_t{1} << 32) - 2}) {
    std::istringstream in("a\n\n# comment\nb\n" + std::string(200, 'x') + "\n");
    TProblemLineReader reader(in, before);
    EXPECT_EQ(reader.NextLine(100)->number, before + 1);
    EXPECT_EQ(reader.NextLine(100)->number, before + 4);
    try {
      reader.NextLine(100);
      ADD_FAILURE() << "a line over the limit was accepted";
    } catch (const EProblemFileError& error) {
      EXPECT_EQ(error.what(), "строка " + std::to_string(before + 5) + ": длиннее 100 байт");
    }
  }
}

TEST(ProblemValuesTest, ReadsInTheCalculatorsOrientation) {
  // With ',' as the mark, the exponent text 9E-2 reads as 0.09. V(0, 1) and V(1, 0) differ because
  // the grid is not symmetric.
  const ProblemValues v = ReadProblemValues(ThreeSecurities(), ',');
  EXPECT_EQ(v.targetReturn, 0.15L);
  // V[i][j] is grid cell (column i + 1, row j + 1).
  EXPECT_EQ(v.V(0, 1), 0.0123456L);
  EXPECT_EQ(v.V(1, 0), 0.01L);
  EXPECT_EQ(v.V(1, 2), -0.02L);
  EXPECT_EQ(v.V(1, 1), 0.09L);
}

TEST(ProblemValuesTest, TheRiskFreeRateIsOptionalAndNamedWhenUnreadable) {
  Problem p = ThreeSecurities();
  // An empty rate gives no value; a text that is not a number throws, naming the cell kind
  // RiskFree.
  EXPECT_FALSE(ReadRiskFreeRate(p, ','));
  p.riskFree = "0,05";
  EXPECT_EQ(ReadRiskFreeRate(p, ','), 0.05L);
  p.riskFree = "5%";
  try {
    (void)ReadRiskFreeRate(p, ',');
    ADD_FAILURE() << "read 5%";
  } catch (const EProblemValueError& e) {
    EXPECT_EQ(e.Cell().kind, ProblemCell::Kind::RiskFree);
    EXPECT_STREQ(e.what(), "безрисковая ставка не число: \"5%\"");
  }
}

TEST(ProblemValuesTest, NamesTheFirstUnreadableTextInLoadingOrder) {
  struct Case {
    const char* name;
    void (*spoil)(Problem&);
    ProblemCell::Kind kind;
    int column;
    int row;
  };
  // The target is read first and has column and row 0. A return is named as column 1 and the row
  // of its security. With ',' as the mark, '0.1,5' is no number, and an emptied cell is unreadable
  // too.
  const Case cases[] = {
      {"target", [](Problem& p) { p.targetReturn = "x"; }, ProblemCell::Kind::TargetReturn, 0, 0},
      {"return 2", [](Problem& p) { p.returns[1] = "0.1,5"; }, ProblemCell::Kind::Return, 1, 2},
      // Column 1 is read before the return of security 2.
      {"cell before return",
       [](Problem& p) {
         p.returns[1] = "?";
         p.CovCell(1, 3) = "?";
       },
       ProblemCell::Kind::CovCell, 1, 3},
      {"empty cell", [](Problem& p) { p.CovCell(3, 2).clear(); }, ProblemCell::Kind::CovCell, 3, 2},
  };
  for (const Case& c : cases) {
    // Each case spoils a fresh copy, so only its own texts are unreadable.
    Problem p = ThreeSecurities();
    c.spoil(p);
    try {
      ReadProblemValues(p, ',');
      ADD_FAILURE() << c.name << ": read";
    } catch (const EProblemValueError& e) {
      EXPECT_EQ(e.Cell().kind, c.kind) << c.name;
      EXPECT_EQ(e.Cell().column, c.column) << c.name;
      EXPECT_EQ(e.Cell().row, c.row) << c.name;
    }
  }
}

TEST(TableProblemTest, TablesToProblemAndBack) {
  const Problem p = ThreeSecurities();
  TMemoryTable grid(4, 4);
  TMemoryTable returns(2, 4);
  // After writing, grid cell (1, 2) holds the text of column 1, row 2, and returns cell (1, 3)
  // holds the return of security 3. The target is not in the tables, so it is passed back
  // separately.
  WriteProblemToTables(p, grid, returns);
  EXPECT_EQ(grid.Cell(1, 2), "0,0123456");
  EXPECT_EQ(returns.Cell(1, 3), "0,2");
  EXPECT_EQ(ProblemFromTables(grid, returns, p.targetReturn), p);
}

}  // namespace
}  // namespace kelvora
