// Dates, frequencies, number texts and the shrinkage, on plain values.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "PaperShrinkage.h"
#include "estimate/DateText.h"
#include "estimate/EstimateProblem.h"
#include "estimate/Frequency.h"
#include "estimate/FullPrecisionText.h"
#include "estimate/LedoitWolf.h"
#include "estimate/SampleMoments.h"
#include "platform/FloatConvert.h"
#include "support/LongNear.h"

namespace kelvora {
namespace {

std::int64_t Day(std::string_view iso) {
  return *ReadDate(iso, DateForm::YearMonthDay);
}

TEST(DateTextTest, ReadsEachFormAndRefusesWhatIsNoDate) {
  EXPECT_EQ(Day("1970-01-01"), 0);
  EXPECT_EQ(Day("2024-03-01") - Day("2024-02-28"), 2);  // a leap year
  EXPECT_EQ(ReadDate("2024-03-01 16:30", DateForm::YearMonthDay), Day("2024-03-01"));
  EXPECT_EQ(ReadDate("2024-03-01T16:30:00Z", DateForm::YearMonthDay), Day("2024-03-01"));
  EXPECT_EQ(ReadDate("1.3.2024", DateForm::DayMonthYear), Day("2024-03-01"));
  EXPECT_EQ(ReadDate("3/1/2024", DateForm::MonthDayYear), Day("2024-03-01"));
  for (const char* bad : {"2023-02-29", "31.04.2024", "1.3.24", "2024-03", "Mar 1 2024",
                          "2024-03-01x", "2024-03/01", ""}) {
    EXPECT_FALSE(LooksLikeDate(bad)) << bad;
  }
  EXPECT_FALSE(ReadDate("03.01.2024", DateForm::MonthDayYear)) << "dots are never month first";
}

TEST(DateTextTest, ColumnDecidesBetweenDayFirstAndMonthFirst) {
  using Texts = std::vector<std::string_view>;
  EXPECT_EQ(DetectDateForm(Texts{"2024-01-31", "2024-02-29"}), DateForm::YearMonthDay);
  EXPECT_EQ(DetectDateForm(Texts{"01/02/2024", "13/02/2024"}), DateForm::DayMonthYear);
  EXPECT_EQ(DetectDateForm(Texts{"01/02/2024", "02/13/2024"}), DateForm::MonthDayYear);
  // No part above 12: month first would put 1 Oct, 1 Nov, 2 Jan out of sequence.
  EXPECT_EQ(DetectDateForm(Texts{"10/01/2024", "11/01/2024", "01/02/2024"}),
            DateForm::DayMonthYear);
  EXPECT_EQ(DetectDateForm(Texts{"01/02/2024", "01/03/2024", "01/04/2024"}),
            DateForm::MonthDayYear);
  EXPECT_EQ(DetectDateForm(Texts{"13/02/2024", "02/13/2024"}), std::nullopt);
}

TEST(FrequencyTest, MedianSpacingGivesThePeriodsPerYear) {
  struct Case {
    std::vector<std::int64_t> days;
    std::optional<int> periods;
  };
  const std::vector<Case> cases = {
      {{0, 1, 2, 3, 4, 7, 8, 9}, 252},    // trading days over a weekend
      {{0, 3, 4, 7, 8, 11}, 252},         // gaps of 3 in half of the spacings
      {{0, 7, 14, 22, 28}, 52},           // a holiday moves one week
      {{0, 31, 59, 90, 120, 151}, 12},    // calendar months
      {{0, 365, 730, 1096}, 1},           // years, one leap
      {{0, 91, 182, 273}, std::nullopt},  // quarters are not recognised
      {{0}, std::nullopt},                // one date has no spacing
      {{28, 21, 14, 7, 0}, 52},           // newest first
  };
  for (const Case& c : cases) EXPECT_EQ(PeriodsPerYearFromDates(c.days), c.periods);
}

TEST(FullPrecisionTextTest, EveryLongDoubleReadsBackExactly) {
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> exponent(-40, 40);
  for (int k = 0; k < 20000; ++k) {
    // Random 64-bit mantissas, not only the doubles' 53 bits.
    const long double value = std::ldexp(static_cast<long double>(random()) * (k % 2 ? 1 : -1),
                                         static_cast<int>(exponent(random)) - 63);
    for (const char separator : {'.', ','}) {
      const std::string text = FullPrecisionText(value, separator);
      ASSERT_EQ(StrToFloat(text, separator), value) << text;
    }
  }
  EXPECT_EQ(FullPrecisionText(0.5L, ','), "0,5");
  EXPECT_EQ(FullPrecisionText(-2, ','), "-2");
}

// Deterministic prices whose returns are far from one another's.
std::vector<std::vector<long double>> Returns(std::size_t periods, std::size_t securities,
                                              unsigned seed) {
  std::mt19937 random(seed);
  std::normal_distribution<double> noise(0, 0.02);
  std::vector<std::vector<long double>> y(periods, std::vector<long double>(securities));
  for (auto& row : y) {
    const double market = noise(random);
    for (std::size_t i = 0; i < securities; ++i) {
      row[i] = market * (0.5 + 0.2 * static_cast<double>(i)) + noise(random);
    }
  }
  return y;
}

SeriesMatrix AsMatrix(const std::vector<std::vector<long double>>& y) {
  SeriesMatrix m(y.size(), y[0].size());
  for (std::size_t t = 0; t < m.rows; ++t)
    for (std::size_t i = 0; i < m.columns; ++i) m(t, i) = y[t][i];
  return m;
}

// The smallest pivot of a Cholesky factorisation relative to its diagonal entry; at or below
// zero when the matrix is not positive definite.
long double SmallestRelativePivot(const SeriesMatrix& a) {
  const std::size_t n = a.rows;
  SeriesMatrix l(n, n);
  long double smallest = 1;
  for (std::size_t j = 0; j < n; ++j) {
    long double pivot = a(j, j);
    for (std::size_t k = 0; k < j; ++k) pivot -= l(j, k) * l(j, k);
    smallest = std::min(smallest, pivot / a(j, j));
    if (pivot <= 0) return smallest;
    l(j, j) = std::sqrt(pivot);
    for (std::size_t i = j + 1; i < n; ++i) {
      long double sum = a(i, j);
      for (std::size_t k = 0; k < j; ++k) sum -= l(i, k) * l(j, k);
      l(i, j) = sum / l(j, j);
    }
  }
  return smallest;
}

void ExpectMatchesThePaper(const std::vector<std::vector<long double>>& y) {
  const SeriesMatrix returns = AsMatrix(y);
  const SampleMoments moments = ComputeSampleMoments(returns);
  const ShrunkCovariance shrunk = ShrinkToConstantCorrelation(returns, moments);
  const test::PaperShrinkage paper = test::PaperShrinkageOf(y);
  EXPECT_TRUE(test::LongNear(shrunk.intensity, paper.intensity, 1e-15L));
  EXPECT_GT(paper.intensity, 0);
  EXPECT_LT(paper.intensity, 1);
  // The paper's matrix has divisor T; ours T - 1.
  const long double scale = static_cast<long double>(y.size()) / (y.size() - 1);
  for (std::size_t i = 0; i < returns.columns; ++i)
    for (std::size_t j = 0; j < returns.columns; ++j) {
      const long double expected = paper.sigma[i][j] * scale;
      EXPECT_TRUE(test::LongNear(shrunk.covariance(i, j), expected, 1e-15L * std::fabs(expected)))
          << i << "," << j;
    }
}

// The covariance sums read their deviations as pairs of doubles where every deviation fits
// one; the result must be the plain 80-bit two-pass sums to the last bit, there and for
// returns far outside the double range (where the pairs would not be exact). Widths that are
// not a multiple of the four sums done at once, and one of a single security.
TEST(SampleMomentsTest, CovarianceIsThePlainExtendedSumsBitForBit) {
  struct Case {
    std::size_t periods;
    std::size_t securities;
    long double scale;
  };
  for (const Case c : {Case{40, 1, 1}, Case{250, 7, 1}, Case{63, 9, 1e-3L}, Case{30, 6, 1e-2000L},
                       Case{30, 5, 1e2000L}}) {
    auto y = Returns(c.periods, c.securities, static_cast<unsigned>(c.periods + c.securities));
    for (auto& row : y) {
      for (long double& r : row) r *= c.scale;
    }
    const SampleMoments moments = ComputeSampleMoments(AsMatrix(y));
    const std::size_t n = c.securities;
    const auto t = static_cast<long double>(c.periods);
    std::vector<long double> mean(n, 0);
    for (const auto& row : y) {
      for (std::size_t i = 0; i < n; ++i) mean[i] += row[i];
    }
    for (long double& m : mean) m /= t;
    for (std::size_t i = 0; i < n; ++i) {
      ASSERT_EQ(moments.mean[i], mean[i]);
      for (std::size_t j = 0; j < n; ++j) {
        long double sum = 0;
        for (const auto& row : y) sum += (row[i] - mean[i]) * (row[j] - mean[j]);
        EXPECT_EQ(moments.covariance(i, j), sum / (t - 1))
            << c.periods << "x" << n << " scale " << static_cast<double>(c.scale) << ": " << i
            << "," << j;
      }
    }
  }
}

TEST(LedoitWolfTest, IntensityAndMatrixFollowThePapersFormulas) {
  ExpectMatchesThePaper(Returns(60, 5, 1));
  ExpectMatchesThePaper(Returns(250, 8, 2));
}

TEST(LedoitWolfTest, FewerDatesThanSecuritiesShrinkASingularMatrixToAPositiveDefiniteOne) {
  const auto y = Returns(4, 7, 3);
  const SeriesMatrix returns = AsMatrix(y);
  const SampleMoments moments = ComputeSampleMoments(returns);
  // Four returns, centred, span three dimensions of seven.
  EXPECT_LT(SmallestRelativePivot(moments.covariance), 1e-12L);
  ExpectMatchesThePaper(y);
  const ShrunkCovariance shrunk = ShrinkToConstantCorrelation(returns, moments);
  EXPECT_GT(SmallestRelativePivot(shrunk.covariance), 1e-3L);
}

TEST(LedoitWolfTest, TwoSecuritiesAreTheirOwnTargetAndNeedNoShrinkage) {
  const SeriesMatrix returns = AsMatrix(Returns(30, 2, 4));
  const SampleMoments moments = ComputeSampleMoments(returns);
  const ShrunkCovariance shrunk = ShrinkToConstantCorrelation(returns, moments);
  EXPECT_EQ(shrunk.intensity, 0);
  for (std::size_t k = 0; k < 4; ++k) {
    EXPECT_TRUE(test::LongNear(shrunk.covariance.values[k], moments.covariance.values[k],
                               1e-18L * std::fabs(moments.covariance.values[k])));
  }
}

TEST(LedoitWolfTest, ReportedIntensityAndShrunkTextsComeThroughTheEstimate) {
  // 4 prices of 5 securities: three returns, a singular sample matrix.
  const std::vector<std::vector<long double>> prices = {
      {10, 20, 30, 40, 50}, {11, 19, 33, 41, 52}, {12, 21, 30, 38, 49}, {11, 22, 31, 39, 53}};
  std::string csv = "Date;A;B;C;D;E\n";
  std::vector<std::vector<long double>> y;
  for (std::size_t t = 0; t < prices.size(); ++t) {
    csv += "2024-01-0" + std::to_string(t + 2);
    for (const long double p : prices[t]) csv += ";" + std::to_string(static_cast<int>(p));
    csv += "\n";
    if (t == 0) continue;
    y.emplace_back();
    for (std::size_t i = 0; i < 5; ++i) y.back().push_back(prices[t][i] / prices[t - 1][i] - 1);
  }
  EstimateOptions options;
  options.shrink = true;
  const EstimateResult result = EstimateProblem(csv, options);
  ASSERT_EQ(result.status, EstimateStatus::Estimated) << result.message;
  ASSERT_TRUE(result.report.shrinkageIntensity.has_value());
  const test::PaperShrinkage paper = test::PaperShrinkageOf(y);
  EXPECT_TRUE(test::LongNear(*result.report.shrinkageIntensity, paper.intensity, 1e-15L));
  SeriesMatrix shrunk(5, 5);
  for (int i = 1; i <= 5; ++i)
    for (int j = 1; j <= 5; ++j) {
      const auto r = static_cast<std::size_t>(i - 1);
      const auto c = static_cast<std::size_t>(j - 1);
      shrunk(r, c) = StrToFloat(result.problem.CovCell(j, i), '.');
      // Divisor T = 3 in the paper, T - 1 = 2 here; 252 periods a year.
      EXPECT_TRUE(test::LongNear(shrunk(r, c), paper.sigma[r][c] * 3 / 2 * 252,
                                 1e-14L * std::fabs(shrunk(r, c))));
    }
  EXPECT_GT(SmallestRelativePivot(shrunk), 1e-6L);
}

}  // namespace
}  // namespace kelvora
