// kelvora-solve above kMaxDiagnosedBeforeSolving securities: the cell checks still write their
// findings to standard error before the answer (the eigenvalue checks do not run), and the
// answer and exit code are the solver's, as without the diagnosis.

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "calc/ClosedForm.h"
#include "cli/ClosedFormFileLoad.h"
#include "cli/ResultOutput.h"
#include "cli/SolveCommand.h"
#include "cli/SolveModes.h"

namespace kelvora {
namespace {

constexpr int kCount = kMaxDiagnosedBeforeSolving + 1;

// A grid cell (row, column), both from 1, and its text.
struct TCell {
  int row;
  int column;
  std::string text;
};

// V = I but for `cells`, returns 0.001 k, target 0.2: the grid rows, each a list of texts.
std::vector<std::vector<std::string>> Grid(const std::vector<TCell>& cells) {
  std::vector<std::vector<std::string>> rows(kCount, std::vector<std::string>(kCount, "0"));
  for (int k = 0; k < kCount; ++k) rows[k][k] = "1";
  for (const TCell& c : cells) rows[c.row - 1][c.column - 1] = c.text;
  return rows;
}

// 0.001 k, k < 1000.
std::string Return(int k) {
  const std::string digits = std::to_string(k);
  return "0." + std::string(3 - digits.size(), '0') + digits;
}

std::string Joined(const std::vector<std::string>& fields, char delimiter) {
  std::string line;
  for (const std::string& f : fields) line += (line.empty() ? "" : std::string(1, delimiter)) + f;
  return line + '\n';
}

std::string TextProblem(const std::vector<TCell>& cells) {
  std::vector<std::string> returns;
  for (int k = 1; k <= kCount; ++k) returns.push_back(Return(k));
  std::string text = std::to_string(kCount) + "\n0.2\n" + Joined(returns, ' ');
  for (const auto& row : Grid(cells)) text += Joined(row, ' ');
  return text;
}

std::string TableProblem(const std::vector<TCell>& cells) {
  std::vector<std::string> names{"Бумага"};
  std::vector<std::string> returns{"Доходность"};
  for (int k = 1; k <= kCount; ++k) {
    names.push_back("S" + std::to_string(k));
    returns.push_back(Return(k));
  }
  std::string text = Joined(names, ';') + Joined(returns, ';');
  const auto grid = Grid(cells);
  for (int r = 0; r < kCount; ++r) {
    std::vector<std::string> row{names[r + 1]};
    row.insert(row.end(), grid[r].begin(), grid[r].end());
    text += Joined(row, ';');
  }
  return text + "Целевая доходность;0.2\n";
}

// The answer without the diagnosis: the text problem loaded and solved, then printed. Kept
// for the cases that share a problem: a solve of this size is the test's whole cost.
std::string UndiagnosedAnswer(const std::string& textProblem) {
  static std::map<std::string, std::string> answers;
  if (const auto known = answers.find(textProblem); known != answers.end()) return known->second;
  std::istringstream in(textProblem);
  const ClosedFormFile file = LoadClosedFormFile(in, '.');
  std::atomic<bool> stop{false};
  const ClosedFormResult result = SolveClosedForm(file.buffers->Storage(), 0.2L, stop);
  EXPECT_EQ(result.status, ClosedFormStatus::Solved);
  return answers[textProblem] = ResultOutputText(result, {}, ResultOutputFormat::Text, '.');
}

// Standard output that notes what standard error held when the answer began.
class TNotingBuffer : public std::stringbuf {
 public:
  explicit TNotingBuffer(const std::ostringstream& err) : err_(err) {}
  std::optional<std::string> errAtAnswer;

 protected:
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    Note();
    return std::stringbuf::xsputn(s, n);
  }
  int_type overflow(int_type c) override {
    Note();
    return std::stringbuf::overflow(c);
  }

 private:
  void Note() {
    if (!errAtAnswer) errAtAnswer = err_.str();
  }
  const std::ostringstream& err_;
};

struct TLargeCase {
  std::string name;
  std::vector<TCell> cells;
  bool table;
  std::string findings;
  friend void PrintTo(const TLargeCase& c, std::ostream* os) { *os << c.name; }
};

// Securities 7 and 8 correlate at 1.5: a negative eigenvalue the full diagnosis would name
// too ("Комбинация бумаг 7 и 8 ..."), but not above the limit.
const std::vector<TCell> kAsymmetricAndCorrelated{{2, 3, "0.01"}, {7, 8, "1.5"}, {8, 7, "1.5"}};
const std::string kAsymmetricAndCorrelatedFindings =
    "Ковариации бумаг 2 и 3 различаются: 0.01 и 0\n"
    "Корреляция бумаг 7 и 8 равна 1.5, вне отрезка [-1; 1]: ковариация 1.5 при дисперсиях 1 и "
    "1\n";

class SolveDiagnosisTest : public ::testing::TestWithParam<TLargeCase> {};

TEST_P(SolveDiagnosisTest, CellFindingsPrecedeTheUndiagnosedAnswer) {
  const TLargeCase& c = GetParam();
  const std::string text = TextProblem(c.cells);
  std::istringstream in(c.table ? TableProblem(c.cells) : text);
  std::ostringstream err;
  TNotingBuffer outBuffer(err);
  std::ostream out(&outBuffer);
  EXPECT_EQ(RunSolveCommand({"--separator", ".", "-"}, in, out, err), kExitSolved);
  EXPECT_EQ(outBuffer.str(), UndiagnosedAnswer(text));
  EXPECT_EQ(err.str(), c.findings);
  EXPECT_EQ(outBuffer.errAtAnswer, c.findings);
}

INSTANTIATE_TEST_SUITE_P(
    AboveTheLimit, SolveDiagnosisTest,
    ::testing::Values(TLargeCase{"AsymmetricPairText", kAsymmetricAndCorrelated, false,
                                 kAsymmetricAndCorrelatedFindings},
                      TLargeCase{"AsymmetricPairTable", kAsymmetricAndCorrelated, true,
                                 kAsymmetricAndCorrelatedFindings},
                      TLargeCase{"NonPositiveVariance",
                                 {{5, 5, "-0.5"}},
                                 false,
                                 // The factorisation refuses the matrix and says so.
                                 "Дисперсия бумаги 5 не положительна: -0.5\n"
                                 "kelvora-solve: решено исключением: разложение Холецкого в "
                                 "двойной точности не годится: ковариационная матрица не "
                                 "положительно определена или слишком плохо обусловлена для "
                                 "точности double\n"}),
    [](const auto& param) { return param.param.name; });

}  // namespace
}  // namespace kelvora
