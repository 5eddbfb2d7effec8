// Estimation from CSV texts against fixtures solved by hand: three securities, five dates.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "estimate/EstimateProblem.h"
#include "platform/FloatConvert.h"
#include "support/LongNear.h"

namespace kelvora {
namespace {

using Grid = std::vector<std::vector<long double>>;

// Prices A: 1 2 1 2 1, B: 1 2 4 2 2, C: 1 4 2 2 8. Simple returns A: 1 -.5 1 -.5,
// B: 1 1 -.5 0, C: 3 -.5 0 3; log returns are multiples of ln 2: A: 1 -1 1 -1, B: 1 1 -1 0,
// C: 2 -1 0 2. Means and covariances (divisor 3) worked out from those, per period:
const std::vector<long double> kSimpleMean = {0.25L, 0.375L, 1.375L};
// Divisor T - 1 = 3 over four returns. For A, the mean is 0.25 and the deviations are ±0.75, so 4
// × 0.5625 / 3 = 0.75.
const Grid kSimpleCov = {
    {0.75L, -0.125L, 0.125L}, {-0.125L, 0.5625L, 0.4375L / 3}, {0.125L, 0.4375L / 3, 3.5625L}};
// Computed in long double so every expectation keeps the extended precision the estimate is held
// to.
const long double kLn2 = std::log(2.0L);
// The log returns summed over four periods: A 1-1+1-1 = 0, B 1+1-1+0 = 1 and C 2-1+0+2 = 3, each
// times ln 2 over 4.
const std::vector<long double> kLogMean = {0, kLn2 / 4, 3 * kLn2 / 4};
// For A, the deviations are ±ln 2, so 4 ln²2 / 3. The other entries follow the same way from the
// log returns above.
const Grid kLogCov = {{kLn2 * kLn2 * 4 / 3, -kLn2* kLn2 / 3, kLn2* kLn2 / 3},
                      {-kLn2 * kLn2 / 3, kLn2* kLn2 * 11 / 12, kLn2* kLn2 / 12},
                      {kLn2 * kLn2 / 3, kLn2* kLn2 / 12, kLn2* kLn2 * 9 / 4}};

// The same three price paths in different layouts. periodsPerYear is what the dates must be
// detected as, reversed marks a newest-first file, and firstDate and lastDate are the oldest and
// newest date texts as written in the file.
struct FixtureCase {
  const char* name;
  std::string csv;
  ReturnKind kind;
  int periodsPerYear;
  bool reversed;
  const char* firstDate;
  const char* lastDate;
};

// The weekly case lists its dates newest first, so its firstDate is the file's last line. The
// yearly case quotes a number cell as well as the header.
const std::vector<FixtureCase> kCases = {
    {"daily, ISO dates, commas",
     "Date,A,B,C\n2024-01-02,1,1,1\n2024-01-03,2,2,4\n"
     "2024-01-04,1,4,2\n2024-01-05,2,2,2\n2024-01-08,1,2,8\n",
     ReturnKind::Simple, 252, false, "2024-01-02", "2024-01-08"},
    {"weekly, day first, newest first, BOM and CRLF",
     "\xEF\xBB\xBF"
     "Дата;A;B;C\r\n02.02.2024;1;2;8\r\n26.01.2024;2;2;2\r\n19.01.2024;1;4;2\r\n"
     "12.01.2024;2;2;4\r\n05.01.2024;1;1;1\r\n",
     ReturnKind::Log, 52, true, "05.01.2024", "02.02.2024"},
    {"monthly, month first, tabs, decimal commas",
     "Date\tA\tB\tC\n01/31/2024\t1,0\t1,0\t1,0\n02/29/2024\t2,0\t2,0\t4,0\n"
     "03/31/2024\t1,0\t4,0\t2,0\n04/30/2024\t2,0\t2,0\t2,0\n05/31/2024\t1,0\t2,0\t8,0\n",
     ReturnKind::Simple, 12, false, "01/31/2024", "05/31/2024"},
    {"yearly, quoted fields",
     "\"Date\";\"A\";\"B\";\"C\"\n\"31.12.2020\";\"1\";1;1\n"
     "31.12.2021;2;2;4\n31.12.2022;1;4;2\n31.12.2023;2;2;2\n31.12.2024;1;2;8\n",
     ReturnKind::Log, 1, false, "31.12.2020", "31.12.2024"},
};

long double Read(const std::string& text, char separator) {
  return StrToFloat(text, separator);
}

// Relative tolerance 1e-16 for magnitudes above 1, absolute below. E.g. 0.75 × 252 = 189 allows
// 1.89e-14.
void ExpectNear(long double actual, long double expected, const std::string& where) {
  EXPECT_TRUE(test::LongNear(actual, expected, 1e-16L * std::max(1.0L, std::fabs(expected))))
      << where;
}

// Expected moments are per period and are annualised by multiplying by periods. The output texts
// are read back with the separator the estimate was asked to write.
void ExpectProblem(const Problem& problem, const std::vector<long double>& mean, const Grid& cov,
                   int periods, char separator) {
  // ASSERT returns from the helper, so the indexing below never runs on a problem of the wrong
  // size.
  ASSERT_EQ(problem.count, 3);
  for (int i = 1; i <= 3; ++i) {
    const auto k = static_cast<std::size_t>(i - 1);
    // E.g. simple A at 252 periods: 0.25 × 252 = 63.
    ExpectNear(Read(problem.returns[k], separator), mean[k] * periods, "mu " + std::to_string(i));
    for (int j = 1; j <= 3; ++j) {
      // CovCell(j, i) is compared with cov[i-1][j-1]. The argument order does not matter only
      // because these matrices are symmetric.
      ExpectNear(Read(problem.CovCell(j, i), separator),
                 cov[k][static_cast<std::size_t>(j - 1)] * periods,
                 "cov " + std::to_string(i) + "," + std::to_string(j));
    }
  }
}

TEST(EstimateFixtureTest, EachFrequencyAndReturnKindAgreesWithTheHandSolution) {
  for (const FixtureCase& c : kCases) {
    SCOPED_TRACE(c.name);
    EstimateOptions options;
    options.returns = c.kind;
    const EstimateResult result = EstimateProblem(c.csv, options);
    // An ASSERT inside the loop ends the whole test at the first failing case.
    ASSERT_EQ(result.status, EstimateStatus::Estimated) << result.message;
    const bool simple = c.kind == ReturnKind::Simple;
    ExpectProblem(result.problem, simple ? kSimpleMean : kLogMean, simple ? kSimpleCov : kLogCov,
                  c.periodsPerYear, '.');
    EXPECT_EQ(result.problem.names, (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(result.problem.targetReturn, "0");
    const EstimateReport& r = result.report;
    EXPECT_EQ(r.count, 3);
    EXPECT_EQ(r.periodsPerYear, c.periodsPerYear);
    EXPECT_TRUE(r.periodsDetected);
    EXPECT_EQ(r.dates, 5u);
    // Five dates give four returns.
    EXPECT_EQ(r.periods, 4u);
    EXPECT_EQ(r.droppedDates, 0u);
    EXPECT_EQ(r.reversed, c.reversed);
    EXPECT_EQ(r.firstDate, c.firstDate);
    EXPECT_EQ(r.lastDate, c.lastDate);
    // Default options do no shrinkage, so no intensity is reported.
    EXPECT_FALSE(r.shrinkageIntensity.has_value());
  }
}

// Given periods are used even though these dates detect as 252. The separator governs every output
// text, and targetReturn is passed through as given.
TEST(EstimateFixtureTest, GivenPeriodsOverrideTheDatesAndTextsUseTheGivenSeparator) {
  EstimateOptions options;
  options.periodsPerYear = 4;
  options.separator = ',';
  options.targetReturn = "0,2";
  const EstimateResult result = EstimateProblem(kCases[0].csv, options);
  ASSERT_EQ(result.status, EstimateStatus::Estimated) << result.message;
  ExpectProblem(result.problem, kSimpleMean, kSimpleCov, 4, ',');
  EXPECT_FALSE(result.report.periodsDetected);
  EXPECT_EQ(result.problem.targetReturn, "0,2");
  // Annualised by 4: 0.25 × 4 = 1 and 0.375 × 4 = 1.5, written with no trailing digits.
  EXPECT_EQ(result.problem.returns[0], "1");
  EXPECT_EQ(result.problem.returns[1], "1,5");
}

// In returns mode the cells are used directly: no header, no date column and no price ratio. That
// leaves no names and no dates.
TEST(EstimateFixtureTest, ReturnsAreTakenAsTheyAreWithoutDatesOrHeader) {
  EstimateOptions options;
  options.values = ValueKind::Returns;
  options.periodsPerYear = 12;
  const EstimateResult result =
      EstimateProblem("1;1;3\n-0,5;1;-0,5\n1;-0,5;0\n-0,5;0;3\n", options);
  ASSERT_EQ(result.status, EstimateStatus::Estimated) << result.message;
  ExpectProblem(result.problem, kSimpleMean, kSimpleCov, 12, '.');
  EXPECT_TRUE(result.problem.names.empty());
  EXPECT_EQ(result.report.firstDate, "");
  EXPECT_EQ(result.report.periods, 4u);
}

// A row with an empty cell goes for every security: the estimate is the fixture's.
TEST(EstimateFixtureTest, RowsWithAnEmptyCellAreDroppedForAllSecurities) {
  // Rows dropped: 01-01 (A empty), 01-06 (B empty) and 01-09 (only two cells). Returns then run
  // across the gap from 01-05 to 01-08, giving the fixture's. dates counts all 8 rows, and first
  // and last come from kept rows only.
  const std::string csv =
      "Date,A,B,C\n2024-01-01,,3,3\n2024-01-02,1,1,1\n2024-01-03,2,2,4\n2024-01-04,1,4,2\n"
      "2024-01-05,2,2,2\n2024-01-06,7,,9\n2024-01-08,1,2,8\n2024-01-09,1,2\n";
  const EstimateResult result = EstimateProblem(csv, EstimateOptions{});
  ASSERT_EQ(result.status, EstimateStatus::Estimated) << result.message;
  ExpectProblem(result.problem, kSimpleMean, kSimpleCov, 252, '.');
  EXPECT_EQ(result.report.droppedDates, 3u);
  EXPECT_EQ(result.report.dates, 8u);
  EXPECT_EQ(result.report.firstDate, "2024-01-02");
  EXPECT_EQ(result.report.lastDate, "2024-01-08");
}

// Prices taken at several times of a day: the last of each day is its closing price, and the
// estimate is the fixture's, in either order of the file.
TEST(EstimateFixtureTest, OfSeveralTimesOfADayTheLastPriceIsKept) {
  // Per day the latest time is kept, not the last line, since the second file lists 16:00 before
  // earlier times. The first file drops 09:30, 10:00 and 12:00 (3). The second has no 12:00 row
  // and drops 2.
  const std::vector<std::string> files = {
      "Date,A,B,C\n2024-01-02 09:30,5,5,5\n2024-01-02 16:00,1,1,1\n2024-01-03T12:00,2,2,4\n"
      "2024-01-04 10:00,9,9,9\n2024-01-04 12:00,7,7,7\n2024-01-04 16:00,1,4,2\n"
      "2024-01-05,2,2,2\n2024-01-08,1,2,8\n",
      "Date,A,B,C\n2024-01-08,1,2,8\n2024-01-05,2,2,2\n2024-01-04 16:00,1,4,2\n"
      "2024-01-04 10:00,9,9,9\n2024-01-03T12:00,2,2,4\n2024-01-02 16:00,1,1,1\n"
      "2024-01-02 09:30,5,5,5\n"};
  for (const std::string& csv : files) {
    const EstimateResult result = EstimateProblem(csv, EstimateOptions{});
    ASSERT_EQ(result.status, EstimateStatus::Estimated) << result.message;
    ExpectProblem(result.problem, kSimpleMean, kSimpleCov, 252, '.');
    EXPECT_EQ(result.report.dates, 5u);
    EXPECT_EQ(result.report.droppedDates, 0u);
    // The kept row's date text is reported with its time.
    EXPECT_EQ(result.report.firstDate, "2024-01-02 16:00");
  }
  EXPECT_EQ(EstimateProblem(files[0], EstimateOptions{}).report.intradayDropped, 3u);
  EXPECT_EQ(EstimateProblem(files[1], EstimateOptions{}).report.intradayDropped, 2u);
}

// The sample covariance of T returns has rank at most T - 1: singular unless T > N, and
// shrinkage with a positive intensity mends it.
TEST(EstimateFixtureTest, NoMoreReturnsThanSecuritiesIsSingular) {
  struct Case {
    int returns;
    int securities;
    bool shrink;
    bool singular;
  };
  // Singular without shrinkage exactly when returns ≤ securities. With shrinkage even 49 returns
  // of 100 are not.
  const std::vector<Case> cases = {{49, 100, false, true},   {100, 100, false, true},
                                   {101, 100, false, false}, {49, 100, true, false},
                                   {3, 4, false, true},      {4, 3, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.returns) + " returns, " + std::to_string(c.securities) +
                 (c.shrink ? " securities, shrunk" : " securities"));
    // Returns mode with given periods, so the text needs no header or date column.
    std::string csv;
    for (int t = 0; t < c.returns; ++t) {
      for (int s = 0; s < c.securities; ++s) {
        // Distinct, irregular returns: (t + 1)(s + 2) mod 7 spread around zero.
        csv += (s ? ";" : "") + std::to_string(((t + 1) * (s + 2) + t * t) % 7 - 3) + "e-2";
      }
      csv += "\n";
    }
    EstimateOptions options;
    options.values = ValueKind::Returns;
    options.periodsPerYear = 12;
    options.shrink = c.shrink;
    const EstimateResult result = EstimateProblem(csv, options);
    ASSERT_EQ(result.status, EstimateStatus::Estimated) << result.message;
    EXPECT_EQ(result.report.singular, c.singular);
  }
}

TEST(EstimateFixtureTest, LongTextsCarryEveryDigitWithTheGivenSeparator) {
  EstimateOptions options;
  options.returns = ReturnKind::Log;
  options.separator = ',';
  const EstimateResult result = EstimateProblem(kCases[0].csv, options);
  ASSERT_EQ(result.status, EstimateStatus::Estimated) << result.message;
  // ln 2 squared over 3 needs every digit of the long double.
  const std::string& text = result.problem.CovCell(1, 2);
  // At least 20 characters, sign and separator included.
  EXPECT_GE(text.size(), 20u) << text;
  EXPECT_NE(text.find(','), std::string::npos) << text;
}

}  // namespace
}  // namespace kelvora
