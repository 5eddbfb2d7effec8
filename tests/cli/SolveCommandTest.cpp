// kelvora-solve through its testable entry point: the file layout, its errors, the
// separator, the results and exit codes, and robustness against junk.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <random>
#include <sstream>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <utility>
#include <vector>

#include "cli/SolveCommand.h"
#include "kelvora/Version.h"
#include "problem/ProblemTextFile.h"
#include "support/CommandRun.h"

namespace kelvora {
namespace {

using testing::CommandRun;

// Runs RunSolveCommand through testing::RunCommandOn, with input as standard input, and returns
// the exit code and both captured streams. The default argument "-" makes the command read that
// input. A caller who passes arguments replaces the whole list, which is why the option cases
// below end with their own "-".
CommandRun RunOnText(const std::string& input, std::vector<std::string> arguments = {"-"}) {
  return testing::RunCommandOn(RunSolveCommand, arguments, input);
}

// The plain text layout: the count of securities, the target return, one line of returns, then one
// covariance row per security, with fields split by blanks.
const std::string kThreeSecurities =
    "3\n0.15\n0.1 0.15 0.2\n0.04 0.01 0\n0.01 0.09 0.02\n0 0.02 0.16\n";
// The weights 15/44, 14/44 and 15/44, then the risk, each after a tab and written to ten
// significant digits. Each row starts with the security's number, and the last row starts with
// "risk".
const std::string kThreeSecuritiesResult =
    "1\t0.3409090909\n2\t0.3181818182\n3\t0.3409090909\nrisk\t0.1971386222\n";

// Sets an environment variable for one test and restores it after.
class ScopedEnv {
 public:
  // Keeps a copy of any value already set before overwriting it, so the destructor can put it
  // back. name_ keeps only the pointer, so the name must outlive the object, as the string literal
  // passed here does.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, value, 1);
  }
  // Restores the saved value, or removes the variable if there was none, so a later test does not
  // inherit the locale set here.
  ~ScopedEnv() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  // Copying is deleted. Two objects guarding the same variable would each write it on destruction,
  // and the second would undo what the first restored.
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  // Empty when the variable was unset, which lets the destructor tell that case apart from a set
  // but empty value.
  std::optional<std::string> old_;
};

// Semicolon splitting keeps empty fields, so a trailing ';' adds one: " 0,1 ;\t0,2;;" gives four
// fields with the last two empty, and ";" alone gives two. Without a semicolon, any run of blanks
// and tabs separates fields and no empty field appears. Blanks around each field are trimmed in
// both modes.
TEST(SplitFieldsTest, SemicolonsKeepEmptyFieldsAndTrimBlanks) {
  EXPECT_EQ(SplitFields(" 0,1 ;\t0,2;;"), (std::vector<std::string>{"0,1", "0,2", "", ""}));
  EXPECT_EQ(SplitFields("  1\t 2   3 "), (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_EQ(SplitFields(";"), (std::vector<std::string>{"", ""}));
}

// One input that must solve: the arguments, the whole expected standard output and, in err, the
// whole expected standard error.
struct SolvedCase {
  std::string name;
  std::string input;
  std::vector<std::string> arguments;
  std::string out;
  // The covariance findings, before the answer.
  std::string err = {};

  // Google Test prints a failing parameter through PrintTo. Printing only the name keeps a failure
  // report short where the input holds a 300 000-character line.
  friend void PrintTo(const SolvedCase& c, std::ostream* os) { *os << c.name; }
};

class SolvedTest : public ::testing::TestWithParam<SolvedCase> {};

// Exit code, standard output and standard error must all match exactly. The exit check streams
// err, so a failure shows the command's own message.
TEST_P(SolvedTest, WritesWeightsAndRisk) {
  const SolvedCase& c = GetParam();
  const CommandRun run = RunOnText(c.input, c.arguments);
  EXPECT_EQ(run.exitCode, kExitSolved) << run.err;
  EXPECT_EQ(run.out, c.out);
  EXPECT_EQ(run.err, c.err);
}

// In WeightsOutsideRangeExcluded, returns 0.125 and 0.25 and the target 0.3125 need w2 = (0.3125 −
// 0.125) / 0.125 = 1.5 and w1 = −0.5. Both are written as «Исключить», yet the risk sqrt(0.25 ×
// 0.0625 + 2.25 × 0.25) = sqrt(0.578125) ≈ 0.7603 is still printed. In SeparatorOptionWithEquals,
// a target halfway between the returns gives 0.5 each and risk sqrt(0.015625 + 0.0625) ≈ 0.2795.
// LongCommentLine shows that the 4096-byte limit met in HeaderLineTooLong does not stop a comment
// line.
INSTANTIATE_TEST_SUITE_P(
    Inputs, SolvedTest,
    ::testing::Values(
        SolvedCase{"Plain", kThreeSecurities, {"-"}, kThreeSecuritiesResult},
        SolvedCase{"ByteOrderMarkCrLfCommentsBlanks",
                   "\xEF\xBB\xBF# three\r\n\r\n3\r\n 0.15\r\n#\r\n0.1\t0.15 0.2\r\n\t \r\n"
                   "0.04 0.01 0\r\n0.01 0.09 0.02\r\n0 0.02 0.16\r\n# end\r\n\r\n",
                   {"-"},
                   kThreeSecuritiesResult},
        SolvedCase{"LongCommentLine",
                   "#" + std::string(300'000, 'x') + "\n" + kThreeSecurities,
                   {"-"},
                   kThreeSecuritiesResult},
        SolvedCase{"NoFinalNewline",
                   kThreeSecurities.substr(0, kThreeSecurities.size() - 1),
                   {"-"},
                   kThreeSecuritiesResult},
        SolvedCase{"SemicolonsWithCommaSeparator",
                   "3\n0,15\n0,1; 0,15 ;0,2\n0,04;0,01;0\n0,01;0,09;0,02\n0;0,02;0,16\n",
                   {"--separator", ",", "-"},
                   "1\t0,3409090909\n2\t0,3181818182\n3\t0,3409090909\nrisk\t0,1971386222\n"},
        SolvedCase{"SeparatorOptionWithEquals",
                   "2\n0,1875\n0,125 0,25\n0,0625 0\n0 0,25\n",
                   {"--separator=,", "-"},
                   "1\t0,5\n2\t0,5\nrisk\t0,2795084972\n"},
        // V[0][1] is field 1 of matrix line 2: read the other way, the weights differ.
        SolvedCase{"UnsymmetricReadAsTheGrid",
                   "2\n0.1875\n0.125 0.25\n0.0625 0\n0.03125 0.25\n",
                   {"-"},
                   "1\tИсключить\n2\tИсключить\nrisk\t0.3535533906\n",
                   "Ковариации бумаг 1 и 2 различаются: 0 и 0.03125\n"},
        SolvedCase{"WeightsOutsideRangeExcluded",
                   "2\n0.3125\n0.125 0.25\n0.0625 0\n0 0.25\n",
                   {"-"},
                   "1\tИсключить\n2\tИсключить\nrisk\t0.7603453163\n"}),
    [](const ::testing::TestParamInfo<SolvedCase>& testCase) { return testCase.param.name; });

// One refused input: the arguments, the expected exit code and a fragment that must occur
// somewhere in standard error.
struct FailingCase {
  std::string name;
  std::string input;
  std::vector<std::string> arguments;
  int exitCode;
  std::string errFragment;

  friend void PrintTo(const FailingCase& c, std::ostream* os) { *os << c.name; }
};

class FailingTest : public ::testing::TestWithParam<FailingCase> {};

// Every failure leaves standard output empty, so a script reading it gets nothing partial. The
// message is matched only as a fragment, so the wording around it is not checked.
TEST_P(FailingTest, ExplainsOnStandardErrorOnly) {
  const FailingCase& c = GetParam();
  const CommandRun run = RunOnText(c.input, c.arguments);
  EXPECT_EQ(run.exitCode, c.exitCode);
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find(c.errFragment), std::string::npos) << run.err;
}

// The shared wording for a count that is not a whole number from 2 to 2000. CountHuge,
// CountNegative and CountFraction reach it through overflow, a sign and a decimal point.
const std::string kCountExpected = "ожидалось число бумаг, целое от 2 до 2000";

INSTANTIATE_TEST_SUITE_P(
    Layout, FailingTest,
    ::testing::Values(
        FailingCase{
            "Empty", "", {"-"}, kExitBadInput, "строка 1: файл кончается, " + kCountExpected},
        FailingCase{"OnlyComments", "# a\n\n", {"-"}, kExitBadInput, "строка 3: файл кончается"},
        FailingCase{"CountOne",
                    "1\n",
                    {"-"},
                    kExitBadInput,
                    "строка 1: " + kCountExpected + ", найдено \"1\""},
        FailingCase{"CountTooLarge", "2001\n", {"-"}, kExitBadInput, "найдено \"2001\""},
        FailingCase{"CountHuge", "99999999999999999999999\n", {"-"}, kExitBadInput, kCountExpected},
        FailingCase{"CountNegative", "-3\n", {"-"}, kExitBadInput, kCountExpected},
        FailingCase{"CountFraction", "2.0\n", {"-"}, kExitBadInput, kCountExpected},
        FailingCase{"CountTwoFields",
                    "2 3\n",
                    {"-"},
                    kExitBadInput,
                    "строка 1: ожидалось 1 поле (число бумаг"},
        FailingCase{"CountBinary",
                    std::string("\x01\xFF\0\x7F", 4) + "\n",
                    {"-"},
                    kExitBadInput,
                    "найдено \"\\x01\\xFF\\x00\\x7F\""},
        FailingCase{"CountLineNumberCountsSkippedLines",
                    "#\n\nabc\n",
                    {"-"},
                    kExitBadInput,
                    "строка 3: " + kCountExpected},
        FailingCase{"MissingTarget",
                    "3\n",
                    {"-"},
                    kExitBadInput,
                    "строка 2: файл кончается, ожидалась целевая доходность"},
        FailingCase{"TargetTwoFields",
                    "2\n0.1 0.2\n",
                    {"-"},
                    kExitBadInput,
                    "строка 2: ожидалось 1 поле (целевая доходность), найдено полей: 2"},
        FailingCase{"TargetNotNumber",
                    "2\n0.1x\n0.1 0.2\n1 0\n0 1\n",
                    {"-"},
                    kExitBadInput,
                    "строка 2: целевая доходность не число: \"0.1x\""},
        // As in a table, a lone mark or a mark and an exponent without a digit is no number.
        FailingCase{"TargetLonePoint",
                    "2\n.\n0.1 0.2\n1 0\n0 1\n",
                    {"-"},
                    kExitBadInput,
                    "строка 2: целевая доходность не число: \".\""},
        FailingCase{"TargetMarkAndExponent",
                    "2\n+.e1\n0.1 0.2\n1 0\n0 1\n",
                    {"-"},
                    kExitBadInput,
                    "строка 2: целевая доходность не число: \"+.e1\""},
        FailingCase{"TargetOutOfRange",
                    "2\n1E5000\n0.1 0.2\n1 0\n0 1\n",
                    {"-"},
                    kExitBadInput,
                    "строка 2: целевая доходность вне допустимого диапазона: \"1E5000\""},
        FailingCase{"TargetWithANoBreakSpace",
                    "2\n0.1\xC2\xA0\n0.1 0.2\n1 0\n0 1\n",
                    {"-"},
                    kExitBadInput,
                    "строка 2: целевая доходность не число: \"0.1<U+00A0>\""},
        FailingCase{"MissingReturns",
                    "3\n0.1\n",
                    {"-"},
                    kExitBadInput,
                    "строка 3: файл кончается, ожидалось 3 поля (доходности бумаг)"},
        FailingCase{"TooFewReturns",
                    "3\n0.1\n0.1 0.2\n",
                    {"-"},
                    kExitBadInput,
                    "строка 3: ожидалось 3 поля (доходности бумаг), найдено полей: 2"},
        FailingCase{"MissingRow",
                    "3\n0.1\n1 2 3\n1 0 0\n0 1 0\n",
                    {"-"},
                    kExitBadInput,
                    "строка 6: файл кончается, ожидалось 3 поля (строка 3 матрицы ковариаций)"},
        FailingCase{"RowTooLong",
                    "2\n0.1\n1 2\n1 0 0\n0 1\n",
                    {"-"},
                    kExitBadInput,
                    "строка 4: ожидалось 2 поля (строка 1 матрицы ковариаций), найдено полей: 3"},
        FailingCase{"SemicolonRowTrailingSeparator",
                    "2\n0.1\n1 2\n1;0;\n0 1\n",
                    {"-"},
                    kExitBadInput,
                    "строка 4: ожидалось 2 поля (строка 1 матрицы ковариаций), найдено полей: 3"},
        FailingCase{"LineAfterMatrix",
                    "2\n0.1\n1 2\n1 0\n0 1\n\n# fine\n7\n",
                    {"-"},
                    kExitBadInput,
                    "строка 8: после последней строки матрицы ковариаций ожидался конец файла, "
                    "найдено \"7\""},
        FailingCase{"HeaderLineTooLong",
                    std::string(5000, '1') + "\n",
                    {"-"},
                    kExitBadInput,
                    "строка 1: длиннее 4096 байт"},
        FailingCase{"EndlessLineWithoutNewline",
                    "2\n0.1\n" + std::string(3'000'000, '7'),
                    {"-"},
                    kExitBadInput,
                    "строка 3: длиннее"}),
    [](const ::testing::TestParamInfo<FailingCase>& testCase) { return testCase.param.name; });

// The cell messages come from the loading itself, alone on their line.
INSTANTIATE_TEST_SUITE_P(
    Cells, FailingTest,
    ::testing::Values(FailingCase{"GridCell2x3",
                                  "3\n0.15\n0.1 0.15 0.2\n0.04 0.01 0\n0.01 0.09 0.02\n0 x 0.16\n",
                                  {"-"},
                                  kExitBadInput,
                                  "Ошибка в ячейке 2, 3 матрицы или строке 2 таблицы доходностей"},
                      FailingCase{"Return3",
                                  "3\n0.15\n0.1 0.15 ?\n0.04 0.01 0\n0.01 0.09 0.02\n0 0 0.16\n",
                                  {"-"},
                                  kExitBadInput,
                                  "Ошибка в ячейке 3, 4 матрицы или строке 3 таблицы доходностей"},
                      FailingCase{"EmptySemicolonField",
                                  "2\n0.1\n0.1;0.2\n1;\n0;1\n",
                                  {"-"},
                                  kExitBadInput,
                                  "Ошибка в ячейке 2, 1 матрицы или строке 2 таблицы доходностей"},
                      // Both marks in one number are no number in any locale.
                      FailingCase{"BothMarks",
                                  "2\n0,1\n0,1 1.000,2\n1 0\n0 1\n",
                                  {"--separator", ",", "-"},
                                  kExitBadInput,
                                  "Ошибка в ячейке 2, 3 матрицы или строке 2 таблицы доходностей"}),
    [](const ::testing::TestParamInfo<FailingCase>& testCase) { return testCase.param.name; });

// Singular has two equal covariance rows. ZeroFirstPivot has a zero first diagonal entry; its
// message says the inversion works without swapping rows, so it stops there even though [[0,
// 0.01], [0.01, 0.04]] has determinant −0.0001. In Overflow, 1E4000 and 1E-4000 are read without a
// range error, and the out-of-range message comes from the solving, with kExitNoSolution.
INSTANTIATE_TEST_SUITE_P(
    NoSolution, FailingTest,
    ::testing::Values(
        FailingCase{
            "Singular",
            "2\n0.2\n0.1 0.3\n0.25 0.25\n0.25 0.25\n",
            {"-"},
            kExitNoSolution,
            "Решение не найдено: при обращении ковариационной матрицы без перестановки строк "
            "ведущий элемент стал равен нулю"},
        FailingCase{"ZeroFirstPivot",
                    "2\n0.15\n0.1 0.2\n0 0.01\n0.01 0.04\n",
                    {"-"},
                    kExitNoSolution,
                    "ведущий элемент стал равен нулю"},
        FailingCase{"Overflow",
                    "2\n0.15\n0.1 0.2\n1E-4000 1E4000\n1E4000 1\n",
                    {"-"},
                    kExitNoSolution,
                    "Решение не найдено: промежуточное значение вышло за пределы диапазона чисел"}),
    [](const ::testing::TestParamInfo<FailingCase>& testCase) { return testCase.param.name; });

// Argument errors all end with kExitBadInput. SeparatorDigit and SeparatorSemicolon require only
// the usage text, so a digit or ';' is refused as a separator. SeparatorMultiByte is refused
// although it shows as one character, so the separator must fit in one byte. MissingFile and
// Directory expect the path and the reason the open or read failed.
INSTANTIATE_TEST_SUITE_P(
    Usage, FailingTest,
    ::testing::Values(
        FailingCase{
            "NoFile", "", {}, kExitBadInput, "не указан FILE\nиспользование: kelvora-solve"},
        FailingCase{"UnknownOption",
                    "",
                    {"--precise", "-"},
                    kExitBadInput,
                    "неизвестный параметр \"--precise\""},
        FailingCase{"SeparatorMissing",
                    "",
                    {"-", "--separator"},
                    kExitBadInput,
                    "--separator: не указан символ"},
        FailingCase{"SeparatorTwoCharacters",
                    "",
                    {"--separator", ",,", "-"},
                    kExitBadInput,
                    "нужен один символ"},
        FailingCase{"SeparatorMultiByte",
                    "",
                    {"--separator", "٫", "-"},
                    kExitBadInput,
                    "нужен один символ"},
        FailingCase{
            "SeparatorDigit", "", {"--separator", "5", "-"}, kExitBadInput, "использование:"},
        FailingCase{
            "SeparatorSemicolon", "", {"--separator", ";", "-"}, kExitBadInput, "использование:"},
        FailingCase{"TwoFiles", "", {"a", "b"}, kExitBadInput, "больше одного FILE"},
        FailingCase{"MissingFile",
                    "",
                    {"/nonexistent/problem.txt"},
                    kExitBadInput,
                    "не удаётся открыть /nonexistent/problem.txt: нет такого файла или каталога"},
        FailingCase{"Directory", "", {"/"}, kExitBadInput, "не удаётся прочитать /: это каталог"}),
    [](const ::testing::TestParamInfo<FailingCase>& testCase) { return testCase.param.name; });

// The window's message stays alone on its line; the next names the file's line and field and
// the text found. Of several unreadable texts the first in the calculator's order is named
// (for each security: its return, then its grid column from row 1 down), not the first in
// the file.
struct UnreadableCase {
  std::string name;
  std::string input;
  // The whole expected standard error: the cell message on its own line, then the program's
  // prefixed line naming the file line, the field and the text found.
  std::string err;

  friend void PrintTo(const UnreadableCase& c, std::ostream* os) { *os << c.name; }
};

class UnreadableCellTest : public ::testing::TestWithParam<UnreadableCase> {};

// Exit code and empty output are checked as in FailingTest, but standard error here must match
// byte for byte.
TEST_P(UnreadableCellTest, NamesCellThenFileLineAndField) {
  const CommandRun run = RunOnText(GetParam().input);
  EXPECT_EQ(run.exitCode, kExitBadInput);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, GetParam().err);
}

INSTANTIATE_TEST_SUITE_P(
    Cells, UnreadableCellTest,
    ::testing::Values(
        UnreadableCase{"GridCell", "2\n0.1\n0.1 0.2\n1 0\n# note\n0 1e\n",
                       "Ошибка в ячейке 2, 2 матрицы или строке 2 таблицы доходностей\n"
                       "kelvora-solve: строка 6, поле 2: ковариация в столбце 2, строке 2 не "
                       "число: \"1e\"\n"},
        UnreadableCase{"LaterLineEarlierColumn", "3\n0.1\n0.1 0.2 0.3\n1 0 x\n0 1 0\ny 0 1\n",
                       "Ошибка в ячейке 1, 3 матрицы или строке 1 таблицы доходностей\n"
                       "kelvora-solve: строка 6, поле 1: ковариация в столбце 1, строке 3 не "
                       "число: \"y\"\n"},
        UnreadableCase{"ReturnBeforeItsColumn", "3\n0.1\n0.1 ? 0.3\n1 z 0\n0 1 0\n0 0 1\n",
                       "Ошибка в ячейке 2, 4 матрицы или строке 2 таблицы доходностей\n"
                       "kelvora-solve: строка 3, поле 2: доходность бумаги 2 не число: \"?\"\n"},
        UnreadableCase{"ColumnBeforeLaterReturn", "3\n0.1\n0.1 0.2 ?\n1 0 0\n0 1 0\n- 0 1\n",
                       "Ошибка в ячейке 1, 3 матрицы или строке 1 таблицы доходностей\n"
                       "kelvora-solve: строка 6, поле 1: ковариация в столбце 1, строке 3 не "
                       "число: \"-\"\n"}),
    [](const ::testing::TestParamInfo<UnreadableCase>& testCase) { return testCase.param.name; });

// Equal expected returns: at their common return the minimum-variance portfolio (weights
// V^-1 1 / A, solved by hand: 9/13, 4/13 and 42/65, 8/39, 29/195), elsewhere no solution.
struct EqualReturnsCase {
  std::string name;
  std::string input;
  int exitCode;
  std::string out;
  // The expected tail of standard error; a finding may come before it.
  std::string err;

  friend void PrintTo(const EqualReturnsCase& c, std::ostream* os) { *os << c.name; }
};

class EqualReturnsTest : public ::testing::TestWithParam<EqualReturnsCase> {};

TEST_P(EqualReturnsTest, GivesMinimumVarianceOrSaysWhyNot) {
  const EqualReturnsCase& c = GetParam();
  const CommandRun run = RunOnText(c.input);
  EXPECT_EQ(run.exitCode, c.exitCode);
  EXPECT_EQ(run.out, c.out);
  // Returns that are exactly equal are also a finding of the diagnosis, on the line before.
  ASSERT_GE(run.err.size(), c.err.size()) << run.err;
  // The part of standard error before the expected tail. The ASSERT_GE above keeps the unsigned
  // subtraction from wrapping and substr from throwing std::out_of_range when err is shorter.
  const std::string finding = run.err.substr(0, run.err.size() - c.err.size());
  EXPECT_EQ(run.err.substr(finding.size()), c.err);
  // The only text allowed before the tail is the equal-returns finding.
  EXPECT_TRUE(finding.empty() || finding.starts_with("Ожидаемые доходности всех бумаг равны"))
      << finding;
}

// Variances 0.04 and 0.09, uncorrelated: V^-1 1 = (25, 100/9) and A = 325/9.
const std::string kTwoDiagonal = "0.04 0\n0 0.09\n";
const std::string kThreeGrid = "0.04 0.01 0\n0.01 0.09 0.02\n0 0.02 0.16\n";
// kThreeGrid times 1e-6. The weights V^-1 1 / A do not change, and the risk 1/sqrt(A) shrinks by
// sqrt(1e6) = 1000.
const std::string kThreeScaled = "4e-8 1e-8 0\n1e-8 9e-8 2e-8\n0 2e-8 16e-8\n";
// The weights are 25 / (325/9) = 9/13 and 4/13, and the risk is 1/sqrt(A) = 3/sqrt(325) ≈ 0.1664.
const std::string kTwoMinimumVariance = "1\t0.6923076923\n2\t0.3076923077\nrisk\t0.1664100589\n";
// The weights 42/65, 8/39 and 29/195 without the risk line. They are shared by the plain and the
// scaled grid, whose risks differ.
const std::string kThreeWeights = "1\t0.6461538462\n2\t0.2051282051\n3\t0.1487179487\n";

// The exact standard error for a target off the common return, with prefix and newline. common and
// target are pasted in as given, so they must match the command's own formatting of those numbers.
std::string Unreachable(const std::string& common, const std::string& target) {
  return "kelvora-solve: Ожидаемые доходности всех бумаг равны " + common +
         ": доходность портфеля " + target + " недостижима\n";
}

// In ApartBeyondRounding, w2 = 2^28 makes the risk about sqrt(0.0625 + 0.25) × 2^28 ≈ 0.559 × 268
// 435 456 ≈ 150 059 982, and both weights are written as excluded. Each Off case expects
// kExitNoSolution with empty output, and each At case the minimum-variance weights with no message
// after a possible finding.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, EqualReturnsTest,
    ::testing::Values(
        EqualReturnsCase{"TwoAtCommonReturn", "2\n0.1\n0.1 0.1\n" + kTwoDiagonal, kExitSolved,
                         kTwoMinimumVariance, ""},
        EqualReturnsCase{"TwoOffCommonReturn", "2\n0.2\n0.1 0.1\n" + kTwoDiagonal, kExitNoSolution,
                         "", Unreachable("0.1", "0.2")},
        EqualReturnsCase{"ThreeAtCommonReturn", "3\n0.1\n0.1 0.1 0.1\n" + kThreeGrid, kExitSolved,
                         kThreeWeights + "risk\t0.1670252553\n", ""},
        EqualReturnsCase{"ThreeOffCommonReturn", "3\n0.15\n0.1 0.1 0.1\n" + kThreeGrid,
                         kExitNoSolution, "", Unreachable("0.1", "0.15")},
        // V a millionth, returns a thousand times larger: the same weights, the risk scaled.
        EqualReturnsCase{"ScaledAtCommonReturn", "3\n100\n100 100 100\n" + kThreeScaled,
                         kExitSolved, kThreeWeights + "risk\t0.0001670252553\n", ""},
        EqualReturnsCase{"ScaledOffCommonReturn", "3\n150\n100 100 100\n" + kThreeScaled,
                         kExitNoSolution, "", Unreachable("100", "150")},
        // Texts that differ but read within rounding of each other.
        EqualReturnsCase{"EqualWithinRounding",
                         "2\n0.1\n0.1 0.10000000000000000001\n" + kTwoDiagonal, kExitSolved,
                         kTwoMinimumVariance, ""},
        // 0.125 and 0.125 + 2^-31: returns that differ, however little, are not equal; the
        // constraints alone give w2 = (0.25 - 0.125) / 2^-31 = 2^28, w1 = 1 - 2^28.
        EqualReturnsCase{"ApartBeyondRounding",
                         "2\n0.25\n0.125 0.1250000004656612873077392578125\n0.0625 0\n0 0.25\n",
                         kExitSolved, "1\tИсключить\n2\tИсключить\nrisk\t150059981.7\n", ""},
        // 0.125 and 0.125 + 2^-30: just above the bound, solved as usual; the constraints
        // alone give w2 = (E - 0.125) / 2^-30 = 1/2.
        EqualReturnsCase{"JustAboveTheBound",
                         "2\n0.1250000004656612873077392578125\n"
                         "0.125 0.125000000931322574615478515625\n0.0625 0\n0 0.25\n",
                         kExitSolved, "1\t0.5\n2\t0.5\nrisk\t0.2795084972\n", ""}),
    [](const ::testing::TestParamInfo<EqualReturnsCase>& testCase) { return testCase.param.name; });

// An output that refuses every byte, as a full disk or a closed pipe does.
class FullBuffer : public std::streambuf {
 protected:
  // Reports end of file for every single character and accepts no bytes from a block write, so the
  // first output sets badbit on the ostream.
  int_type overflow(int_type) override { return traits_type::eof(); }
  std::streamsize xsputn(const char*, std::streamsize) override { return 0; }
};

// Both a solve and --help write to standard output, so both must notice the refused write and end
// with kExitFailure rather than kExitSolved.
TEST(SolveCommandTest, FailedWriteExitsOneWithMessage) {
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"-"}, std::vector<std::string>{"--help"}}) {
    // A fresh input stream for each run, since a run reads its content.
    std::istringstream in(kThreeSecurities);
    FullBuffer full;
    std::ostream out(&full);
    std::ostringstream err;
    // arguments[0] tells which of the two runs failed.
    EXPECT_EQ(RunSolveCommand(arguments, in, out, err), kExitFailure) << arguments[0];
    EXPECT_NE(err.str().find("kelvora-solve: не удалось записать "), std::string::npos)
        << err.str();
  }
}

// The window's texts as they are, but no answer a script could take: exit 3.
TEST(SolveCommandTest, NegativeVarianceReportsDomainErrorAndPublishesNan) {
  // The grid [[1, 2], [2, 1]] has correlation 2 / sqrt(1 × 1) = 2, outside [−1, 1]. The weights
  // are still written, but the risk is NAN and the exit is kExitNoSolution.
  const CommandRun run = RunOnText("2\n0.3\n0.1 0.2\n1 2\n2 1\n");
  EXPECT_EQ(run.exitCode, kExitNoSolution);
  EXPECT_EQ(run.out, "1\tИсключить\n2\tИсключить\nrisk\tNAN\n");
  // The diagnosis names the cause before the solver meets it.
  EXPECT_EQ(run.err,
            "Корреляция бумаг 1 и 2 равна 2, вне отрезка [-1; 1]: ковариация 2 при дисперсиях 1 "
            "и 1\nКомбинация бумаг 1 и 2 имеет отрицательную дисперсию: -1\nsqrt: DOMAIN error\n");
}

// An answer the elimination got wrong is refined and says by how much it had missed; one no
// refinement can give is refused with its true cause; no cause is named that is not so.
struct CheckedAnswerCase {
  std::string name;
  std::string input;
  int exitCode;
  std::string out;
  std::string err;

  friend void PrintTo(const CheckedAnswerCase& c, std::ostream* os) { *os << c.name; }
};

class CheckedAnswerTest : public ::testing::TestWithParam<CheckedAnswerCase> {};

// Exit code and both streams are checked exactly, so the amounts in the refinement line are part
// of what each case fixes.
TEST_P(CheckedAnswerTest, PrintsTheAnswerAndWhatItCarries) {
  const CheckedAnswerCase& c = GetParam();
  const CommandRun run = RunOnText(c.input);
  EXPECT_EQ(run.exitCode, c.exitCode);
  EXPECT_EQ(run.out, c.out);
  EXPECT_EQ(run.err, c.err);
}

// In VarianceOf1e20Beside0_09, two securities and two constraints fix w = (0.5, 0.5) for target
// 0.15, and the risk is sqrt(0.25 × 1e20 + 0.25 × 0.09) ≈ 5 × 10^9. In
// ReturnsAHundredMillionthApart the target equals security 1's return, so w1 = 1 and the risk is
// sqrt(0.04) = 0.2. In DependentWithTheirReturns row 3 is the mean of rows 1 and 2, for example
// (0.04 + 0.01) / 2 = 0.025, and 0.15 is the mean of 0.1 and 0.2.
INSTANTIATE_TEST_SUITE_P(
    Findings, CheckedAnswerTest,
    ::testing::Values(
        // The elimination alone gave 0.99913 / 0.00202 (sum 1.00115) with exit 0.
        CheckedAnswerCase{"ReturnsAHundredMillionthApart",
                          "2\n0.1\n0.1 0.100000001\n0.04 0.01\n0.01 0.09\n", kExitSolved,
                          "1\t1\n2\t1.469367939E-39\nrisk\t0.2\n",
                          "kelvora-solve: Ответ уточнён: у решения исключением сумма весов "
                          "отличалась от 1 на -0.0001325, доходность портфеля от целевой на "
                          "-1.325E-5.\n"},
        // Named «variance of security 2 zero» and «all returns equal 0.2» before, both false.
        CheckedAnswerCase{"VarianceOf1e20Beside0_09", "2\n0.15\n0.1 0.2\n1e20 0\n0 0.09\n",
                          kExitSolved, "1\t0.5\n2\t0.5\nrisk\t5000000000\n",
                          "kelvora-solve: Ответ уточнён: у решения исключением сумма весов "
                          "отличалась от 1 на -0.4987, доходность портфеля от целевой на "
                          "-0.04987.\n"},
        // Security 3 is the mean of 1 and 2, in risk and in return.
        CheckedAnswerCase{"DependentWithTheirReturns",
                          "3\n0.12\n0.1 0.2 0.15\n0.04 0.01 0.025\n0.01 0.09 0.05\n"
                          "0.025 0.05 0.0375\n",
                          kExitNoSolution, "",
                          "Бумаги 1, 2 и 3 линейно зависимы: матрица вырождена\n"
                          "kelvora-solve: Нет решения: ковариационная матрица слишком близка к "
                          "вырожденной для этой доходности: Бумаги 1, 2 и 3 линейно зависимы: "
                          "матрица вырождена\n"}),
    [](const ::testing::TestParamInfo<CheckedAnswerCase>& testCase) {
      return testCase.param.name;
    });

// A problem that leaves its target to the solver ("-") is solved at the return of the
// minimum-variance portfolio, said on standard error. The three securities' vertex, solved
// by hand (checked with mpmath): E0 = B/A = 0.12512820512820512821, weights V^-1 1 / A =
// (0.646153846, 0.205128205, 0.148717949), risk 1/sqrt(A) = 0.16702525527.
struct NoTargetCase {
  std::string name;
  std::string input;
  std::vector<std::string> arguments;
  int exitCode;
  std::string out;
  // A fragment of standard error. An empty one matches any text, since find("") returns 0, so
  // CheckNeedsNone checks only its exit code and output.
  std::string errFragment;
};

class NoTargetTest : public ::testing::TestWithParam<NoTargetCase> {};

// Exit code and output are checked exactly and standard error only by fragment. The vertex message
// ends with the chosen return, written with the output's separator.
TEST_P(NoTargetTest, SolvesAtTheMinimumVarianceReturnAndSaysSo) {
  const NoTargetCase& c = GetParam();
  const CommandRun run = RunOnText(c.input, c.arguments);
  EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
  EXPECT_EQ(run.out, c.out);
  EXPECT_NE(run.err.find(c.errFragment), std::string::npos) << run.err;
}

// "-" in place of the target line leaves the target to the solver.
const std::string kThreeNoTarget = "3\n-\n0.1 0.15 0.2\n" + kThreeGrid;
// The vertex message up to its number. Each case appends B/A as written, such as 0.1251282051 for
// kThreeGrid with returns 0.1, 0.15 and 0.2.
const std::string kSaysVertex =
    "kelvora-solve: задача не задаёт целевую доходность: взята доходность портфеля "
    "наименьшего риска ";

INSTANTIATE_TEST_SUITE_P(
    Problems, NoTargetTest,
    ::testing::Values(
        NoTargetCase{"Text",
                     kThreeNoTarget,
                     {"-"},
                     kExitSolved,
                     kThreeWeights + "risk\t0.1670252553\n",
                     kSaysVertex + "0.1251282051\n"},
        NoTargetCase{"Comma",
                     "3\n-\n0,1 0,15 0,2\n0,04 0,01 0\n0,01 0,09 0,02\n0 0,02 0,16\n",
                     {"--separator", ",", "-"},
                     kExitSolved,
                     "1\t0,6461538462\n2\t0,2051282051\n3\t0,1487179487\nrisk\t0,1670252553\n",
                     kSaysVertex + "0,1251282051\n"},
        // Equal returns: their common return, exactly, is the vertex.
        NoTargetCase{"EqualReturns",
                     "2\n-\n0.1 0.1\n" + kTwoDiagonal,
                     {"-"},
                     kExitSolved,
                     kTwoMinimumVariance,
                     kSaysVertex + "0.1\n"},
        // The elimination meets the singular matrix before the solve would.
        NoTargetCase{"Singular",
                     "2\n-\n0.1 0.3\n0.25 0.25\n0.25 0.25\n",
                     {"-"},
                     kExitNoSolution,
                     "",
                     "ведущий элемент стал равен нулю"},
        NoTargetCase{"CheckNeedsNone",
                     "2\n-\n0.1 0.2\n1 2\n2 1\n",
                     {"--check", "-"},
                     4,
                     "Корреляция бумаг 1 и 2 равна 2, вне отрезка [-1; 1]: ковариация 2 при "
                     "дисперсиях 1 и 1\nКомбинация бумаг 1 и 2 имеет отрицательную дисперсию: -1\n",
                     ""},
        NoTargetCase{"LongOnlyRefuses",
                     kThreeNoTarget,
                     {"--long-only", "-"},
                     kExitBadInput,
                     "",
                     "kelvora-solve: строка 2: задача не задаёт целевую доходность, а --long-only "
                     "решает только для заданной\n"}),
    [](const ::testing::TestParamInfo<NoTargetCase>& testCase) { return testCase.param.name; });

// The full-precision values of the vertex, against the hand-solved ones.
TEST(SolveCommandTest, NoTargetGivesTheVertexToFullPrecision) {
  // The tsv form prints more digits than the plain text, enough to compare the vertex with the
  // hand-solved values.
  const CommandRun run = RunOnText(kThreeNoTarget, {"--output", "tsv", "-"});
  ASSERT_EQ(run.exitCode, kExitSolved) << run.err;
  // The weights carry the vertex's own accuracy; the risk is rounded to a double before its
  // square root, as the window computes it.
  const std::pair<long double, double> expected[] = {{0.6461538461538461538462L, 1e-17},
                                                     {0.2051282051282051282051L, 1e-17},
                                                     {0.1487179487179487179487L, 1e-17},
                                                     {0.1670252552682853930201L, 1e-15}};
  std::istringstream lines(run.out);
  std::string line;
  // The first line is a header and carries no value.
  std::getline(lines, line);  // the header
  for (const auto& [value, tolerance] : expected) {
    ASSERT_TRUE(std::getline(lines, line)) << run.out;
    // The value is the field after the second tab; strtold stops at the next tab or at the end of
    // the line.
    const std::size_t from = line.find('\t', line.find('\t') + 1) + 1;
    const long double written = std::strtold(line.c_str() + from, nullptr);
    // The relative error is converted to double only for EXPECT_NEAR. The subtraction and division
    // stay in long double.
    EXPECT_NEAR(static_cast<double>((written - value) / value), 0.0, tolerance) << line;
  }
}

// An output whose every write throws what no layer expects: the command still ends with
// exit 1 and the exception's text, never in std::terminate.
class ThrowingBuffer : public std::streambuf {
 protected:
  // Both write paths throw, so whatever the command writes first raises the exception.
  int_type overflow(int_type) override { throw std::runtime_error("устройство отказало"); }
  std::streamsize xsputn(const char*, std::streamsize) override {
    throw std::runtime_error("устройство отказало");
  }
};

TEST(SolveCommandTest, UnexpectedExceptionExitsOneWithItsText) {
  std::istringstream in(kThreeSecurities);
  ThrowingBuffer throwing;
  std::ostream out(&throwing);
  // With badbit in the exception mask, the ostream rethrows the streambuf's own exception instead
  // of only setting badbit. That lets the std::runtime_error reach RunSolveCommand rather than
  // look like the FullBuffer case.
  out.exceptions(std::ios::badbit);
  std::ostringstream err;
  EXPECT_EQ(RunSolveCommand({"-"}, in, out, err), kExitFailure);
  // The message is the program prefix, fixed wording and the exception's what() text.
  EXPECT_EQ(err.str(), "kelvora-solve: непредвиденная ошибка: устройство отказало\n");
}

// A comma locale: its separator is the default; a decimal point and a decimal comma both read
// in every locale, as in a table, and --separator only decides how results are written.
TEST(SolveCommandTest, LocaleSeparatorIsDefaultAndOptionOverridesIt) {
  // LC_ALL is set for this test only; the command's default separator is expected to follow it.
  const ScopedEnv locale("LC_ALL", "ru_RU.UTF-8");
  std::string commas = kThreeSecurities;
  // The same problem with every decimal point turned into a comma, and its expected result changed
  // the same way.
  for (char& c : commas) c = c == '.' ? ',' : c;
  std::string commaResult = kThreeSecuritiesResult;
  for (char& c : commaResult) c = c == '.' ? ',' : c;

  // Without --separator, the locale's comma is used for writing, and the comma input reads.
  const CommandRun localeRun = RunOnText(commas);
  EXPECT_EQ(localeRun.exitCode, kExitSolved) << localeRun.err;
  EXPECT_EQ(localeRun.out, commaResult);

  // --separator . overrides the locale for the written result.
  const CommandRun pointRun = RunOnText(kThreeSecurities, {"--separator", ".", "-"});
  EXPECT_EQ(pointRun.exitCode, kExitSolved) << pointRun.err;
  EXPECT_EQ(pointRun.out, kThreeSecuritiesResult);

  // Commas still read under --separator ., so the option decides only the written separator.
  const CommandRun commaUnderPoint = RunOnText(commas, {"--separator", ".", "-"});
  EXPECT_EQ(commaUnderPoint.exitCode, kExitSolved) << commaUnderPoint.err;
  EXPECT_EQ(commaUnderPoint.out, kThreeSecuritiesResult);
  // Points read under the comma locale and are written with commas.
  const CommandRun pointsUnderLocale = RunOnText(kThreeSecurities);
  EXPECT_EQ(pointsUnderLocale.exitCode, kExitSolved) << pointsUnderLocale.err;
  EXPECT_EQ(pointsUnderLocale.out, commaResult);
}

// An input without end, such as /dev/zero: the first line is refused at its length limit
// instead of being read for ever.
class EndlessBuffer : public std::streambuf {
 public:
  // One 4096-byte chunk of the fill character, handed out again on every read.
  explicit EndlessBuffer(char fill) : chunk_(4096, fill) {}

 protected:
  // Each underflow resets the get area to the whole chunk, so the stream never reaches end of
  // file. The chunk's first character is returned as the next one to read.
  int_type underflow() override {
    setg(chunk_.data(), chunk_.data(), chunk_.data() + chunk_.size());
    return traits_type::to_int_type(chunk_.front());
  }

 private:
  std::string chunk_;
};

TEST(SolveCommandTest, EndlessLineIsRefusedAtItsLimit) {
  EndlessBuffer zeros('\0');
  std::istream in(&zeros);
  std::ostringstream out;
  std::ostringstream err;
  EXPECT_EQ(RunSolveCommand({"-"}, in, out, err), kExitBadInput);
  EXPECT_NE(err.str().find("строка 1: длиннее 4096 байт"), std::string::npos) << err.str();
}

TEST(SolveCommandTest, HelpPrintsUsage) {
  const CommandRun run = RunOnText("", {"--help"});
  EXPECT_EQ(run.exitCode, kExitSolved);
  // rfind with position 0 matches only at the start, so the usage text must come first.
  EXPECT_EQ(run.out.rfind("использование: kelvora-solve", 0), 0u);
  EXPECT_NE(run.out.find("--version"), std::string::npos) << run.out;
}

// --version answers alone, with or without a FILE, and solves nothing.
TEST(SolveCommandTest, VersionPrintsTheProjectVersion) {
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"--version"}, std::vector<std::string>{"--version", "-"}}) {
    // A problem is given as input, yet nothing is solved: the output is the version line alone,
    // and standard error stays empty.
    const CommandRun run = RunOnText(kThreeSecurities, arguments);
    EXPECT_EQ(run.exitCode, kExitSolved);
    EXPECT_EQ(run.out, std::string("kelvora-solve ") + kVersion + "\n");
    EXPECT_TRUE(run.err.empty()) << run.err;
  }
  // MAJOR.MINOR.PATCH, as CMake and Debian read it.
  const std::string version = kVersion;
  // Exactly two dots and nothing but digits and dots.
  EXPECT_EQ(std::count(version.begin(), version.end(), '.'), 2) << version;
  EXPECT_EQ(version.find_first_not_of("0123456789."), std::string::npos) << version;
}

// Junk of every kind ends with a message and exit 2, or by chance with a result; never with
// a crash (the sanitised run checks memory too) or a hang.
TEST(SolveCommandTest, RandomJunkNeverCrashes) {
  // A fixed seed makes every run draw the same 500 inputs, so a failure can be repeated.
  std::mt19937 random(20240611);
  // Characters that numbers, separators, comments and line ends are made of, with the newline
  // three times so line breaks come more often. Byte-order-mark bytes, a NUL and 0xFF are added to
  // these.
  constexpr char kJunk[] = "0123456789.,;+-eE# \t\r\n\n\n\xEF\xBB\xBF\x00\xFF";
  // sizeof counts every byte, the embedded NUL included, and minus one drops only the terminator.
  // Building the string from the pointer alone would stop at the NUL.
  const std::string alphabet(kJunk, sizeof kJunk - 1);
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
  // Lengths from 0 to 200 characters, so the empty input is among them.
  std::uniform_int_distribution<std::size_t> length(0, 200);
  for (int round = 0; round < 500; ++round) {
    // Even rounds start with a valid count, so their junk reaches the target, return and matrix
    // lines.
    std::string input = round % 2 == 0 ? "3\n" : "";
    const std::size_t size = length(random);
    for (std::size_t k = 0; k < size; ++k) input += alphabet[pick(random)];
    const CommandRun run = RunOnText(input);
    // Only these three outcomes are allowed. An exception the command did not expect, or a failed
    // write, would end with kExitFailure and fail here.
    EXPECT_TRUE(run.exitCode == kExitBadInput || run.exitCode == kExitSolved ||
                run.exitCode == kExitNoSolution);
    // Any outcome but a solve is expected here with empty standard output.
    if (run.exitCode != kExitSolved) {
      EXPECT_EQ(run.out, "");
    }
  }
}

// A shipped example file, the arguments put before its path, and the whole expected standard
// output; standard error is not compared.
struct ExampleCase {
  std::string file;
  int exitCode;
  std::vector<std::string> arguments;
  std::string out;

  friend void PrintTo(const ExampleCase& c, std::ostream* os) { *os << c.file; }
};

class ExampleTest : public ::testing::TestWithParam<ExampleCase> {};

TEST_P(ExampleTest, SolvesAsDescribed) {
  const ExampleCase& c = GetParam();
  std::vector<std::string> arguments = c.arguments;
  // The path is the last argument, built from the examples directory the build passes in as
  // KELVORA_EXAMPLES_DIR.
  arguments.push_back(std::string(KELVORA_EXAMPLES_DIR) + "/" + c.file);
  // Standard input stays empty, because the file named on the command line is what gets read.
  std::istringstream in;
  std::ostringstream out;
  std::ostringstream err;
  EXPECT_EQ(RunSolveCommand(arguments, in, out, err), c.exitCode) << err.str();
  EXPECT_EQ(out.str(), c.out);
}

// not-positive-definite.txt writes the excluded weights and NAN like the negative-variance case,
// while singular-2x2.txt writes nothing. Both end with kExitNoSolution.
INSTANTIATE_TEST_SUITE_P(
    Files, ExampleTest,
    ::testing::Values(ExampleCase{"three-securities.txt", kExitSolved, {}, kThreeSecuritiesResult},
                      ExampleCase{"unsymmetric-2x2.txt",
                                  kExitSolved,
                                  {},
                                  "1\tИсключить\n2\tИсключить\nrisk\t0.3535533906\n"},
                      ExampleCase{"not-positive-definite.txt",
                                  kExitNoSolution,
                                  {},
                                  "1\tИсключить\n2\tИсключить\nrisk\tNAN\n"},
                      ExampleCase{"singular-2x2.txt", kExitNoSolution, {}, ""},
                      ExampleCase{"two-securities-semicolons.txt",
                                  kExitSolved,
                                  {"--separator", ","},
                                  "1\t0,5\n2\t0,5\nrisk\t0,2795084972\n"}),
    [](const ::testing::TestParamInfo<ExampleCase>& testCase) {
      // Test names are the file name up to its first dot with hyphens removed, since Google Test
      // accepts only letters, digits and underscores: "three-securities.txt" becomes
      // "threesecurities".
      std::string name;
      for (char c : testCase.param.file.substr(0, testCase.param.file.find('.'))) {
        if (c != '-') name += c;
      }
      return name;
    });

}  // namespace
}  // namespace kelvora
