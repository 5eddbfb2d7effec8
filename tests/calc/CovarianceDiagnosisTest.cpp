// The covariance diagnosis on small hand-checked problems: one per kind of finding, several at
// once, a clean one; eigenvector naming on matrices built around a known direction; the list
// rendering and the Russian lists of numbers.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "calc/CovarianceDiagnosis.h"
#include "calc/DiagnosisMessages.h"
#include "platform/CellTable.h"
#include "platform/Exceptions.h"
#include "support/LongNear.h"

namespace kelvora::test {
namespace {

using Kind = FindingKind;

// A problem as the tables hold it: gridRows[r][c] is the text of grid cell (column c + 1,
// row r + 1); returns[k] that of security k + 1.
struct TTextProblem {
  std::vector<std::vector<std::string>> gridRows;
  std::vector<std::string> returns;
};

// The tables of a problem and the diagnosis of them, with '.' read and `shown` written.
class TDiagnosed {
 public:
  explicit TDiagnosed(const TTextProblem& p, char shown = '.',
                      DiagnosisChecks checks = DiagnosisChecks::All)
      : n_(static_cast<int>(p.returns.size())), grid_(n_ + 1, n_ + 1), returns_(2, n_ + 1) {
    for (int r = 1; r <= n_; ++r) {
      returns_.SetCell(1, r, p.returns[r - 1]);
      for (int c = 1; c <= n_; ++c) grid_.SetCell(c, r, p.gridRows[r - 1][c - 1]);
    }
    result = CovarianceDiagnosis(shown).Diagnose(ReadDiagnosisInput(grid_, returns_, '.'), checks);
  }
  DiagnosisResult result;

 private:
  int n_;
  TMemoryTable grid_;
  TMemoryTable returns_;
};

std::string Exact(Extended value) {
  char text[48];
  std::snprintf(text, sizeof text, "%.21Lg", value);
  return text;
}

std::vector<std::string> DistinctReturns(int n) {
  std::vector<std::string> returns;
  for (int k = 1; k <= n; ++k) returns.push_back(Exact(0.01L * k));
  return returns;
}

// V = H diag(lambda) H with H the reflection taking e1 to the unit vector along `direction`:
// `direction` is then the eigenvector of lambda[0]. Written to the grid with every digit.
TTextProblem WithEigenvector(std::vector<Extended> direction, const std::vector<Extended>& lambda) {
  const std::size_t n = direction.size();
  Extended norm = 0.0L;
  for (Extended d : direction) norm += d * d;
  for (Extended& d : direction) d /= std::sqrt(norm);
  std::vector<Extended> w(direction.size());  // e1 - u
  for (std::size_t k = 0; k < n; ++k) w[k] = (k == 0 ? 1.0L : 0.0L) - direction[k];
  Extended ww = 0.0L;
  for (Extended x : w) ww += x * x;
  const auto h = [&](std::size_t r, std::size_t c) {
    return (r == c ? 1.0L : 0.0L) - 2.0L * w[r] * w[c] / ww;
  };
  TTextProblem p{std::vector<std::vector<std::string>>(n, std::vector<std::string>(n)),
                 DistinctReturns(static_cast<int>(n))};
  for (std::size_t r = 0; r < n; ++r) {
    for (std::size_t c = 0; c <= r; ++c) {
      Extended v = 0.0L;
      for (std::size_t m = 0; m < n; ++m) v += h(r, m) * lambda[m] * h(c, m);
      p.gridRows[r][c] = p.gridRows[c][r] = Exact(v);
    }
  }
  return p;
}

std::vector<Extended> EigenvaluesFrom(Extended first, std::size_t n) {
  std::vector<Extended> lambda{first};
  for (std::size_t k = 1; k < n; ++k) lambda.push_back(1.0L + 0.25L * static_cast<Extended>(k));
  return lambda;
}

// What a finding must name and hold; values to a relative tolerance.
struct TExpected {
  Kind kind;
  std::vector<std::uint32_t> securities;
  std::vector<Extended> values;
};

struct TCase {
  std::string name;
  TTextProblem problem;
  std::vector<TExpected> findings;
  friend void PrintTo(const TCase& c, std::ostream* os) { *os << c.name; }
};

const TTextProblem kThree{{{"0.04", "0.01", "0"}, {"0.01", "0.09", "0.02"}, {"0", "0.02", "0.16"}},
                          {"0.1", "0.15", "0.2"}};

const Extended kInf = std::numeric_limits<Extended>::infinity();

std::vector<TCase> Cases() {
  std::vector<std::vector<std::string>> nearDependent(10, std::vector<std::string>(10, "0"));
  for (int k = 0; k < 10; ++k) nearDependent[k][k] = "1";
  nearDependent[3][8] = nearDependent[8][3] = "0.9999999999999";  // V(4, 9): lambda 1e-13
  return {
      {"Clean", kThree, {}},
      // Row 2, column 3 holds 0.02; row 3, column 2 holds 0.025.
      {"Asymmetry",
       {{{"0.04", "0.01", "0"}, {"0.01", "0.09", "0.02"}, {"0", "0.025", "0.16"}},
        {"0.1", "0.15", "0.2"}},
       {{Kind::Asymmetry, {2, 3}, {0.02L, 0.025L}}}},
      // The negative direction is security 2 alone: said once, as its variance.
      {"NonPositiveVariance",
       {{{"0.04", "0", "0"}, {"0", "-0.01", "0"}, {"0", "0", "0.16"}}, {"0.1", "0.15", "0.2"}},
       {{Kind::NonPositiveVariance, {2}, {-0.01L}}}},
      // A correlation of 1.25 makes the 2x2 matrix indefinite along (1, -1): eigenvalue -0.01.
      {"CorrelationOutOfRange",
       {{{"0.04", "0.05"}, {"0.05", "0.04"}}, {"0.1", "0.2"}},
       {{Kind::CorrelationOutOfRange, {1, 2}, {1.25L, 0.05L}},
        {Kind::NotPositiveDefinite, {1, 2}, {-0.01L}}}},
      {"NotPositiveDefinite",
       WithEigenvector({0.05L, 0.6L, 0, 0, 0.5L, 0, 0.55L, 0}, EigenvaluesFrom(-0.05L, 8)),
       {{Kind::NotPositiveDefinite, {2, 5, 7}, {-0.05L}}}},
      {"NearlySingular",
       {nearDependent, DistinctReturns(10)},
       {{Kind::NearlySingular, {4, 9}, {2e13L, 1e-13L}}}},
      // Correlation 0.06 / (0.2 * 0.3) is 1 up to rounding: singular, not out of range.
      {"Singular",
       {{{"0.04", "0.06"}, {"0.06", "0.09"}}, {"0.1", "0.2"}},
       {{Kind::NearlySingular, {1, 2}, {kInf, 0.0L}}}},
      {"EqualReturns",
       {{{"0.04", "0"}, {"0", "0.09"}}, {"0.1", "0.10"}},
       {{Kind::EqualReturns, {}, {0.1L}}}},
      // The unsymmetric example (read as the mean, 0.015625, it is positive definite), a zero
      // variance on a row of its own and equal returns, listed in that order.
      {"SeveralAtOnce",
       {{{"0.0625", "0", "0"}, {"0.03125", "0.25", "0"}, {"0", "0", "0"}}, {"0.2", "0.2", "0.2"}},
       {{Kind::Asymmetry, {1, 2}, {0.0L, 0.03125L}},
        {Kind::NonPositiveVariance, {3}, {0.0L}},
        {Kind::EqualReturns, {}, {0.2L}}}},
  };
}

class CovarianceDiagnosisTest : public ::testing::TestWithParam<TCase> {};

TEST_P(CovarianceDiagnosisTest, NamesSecuritiesAndValues) {
  const TCase& c = GetParam();
  const DiagnosisResult& r = TDiagnosed(c.problem).result;
  EXPECT_EQ(r.status, c.findings.empty() ? DiagnosisStatus::Clean : DiagnosisStatus::Findings);
  EXPECT_EQ(r.eigenvalueStatus, EigenvalueStatus::Computed);
  ASSERT_EQ(r.findings.size(), c.findings.size()) << FindingsText(r.findings);
  for (std::size_t k = 0; k < c.findings.size(); ++k) {
    const CovarianceFinding& got = r.findings[k];
    const TExpected& want = c.findings[k];
    SCOPED_TRACE(got.message);
    EXPECT_EQ(got.kind, want.kind);
    EXPECT_EQ(got.securities, want.securities);
    ASSERT_EQ(got.values.size(), want.values.size());
    for (std::size_t v = 0; v < want.values.size(); ++v) {
      if (std::isinf(want.values[v])) {
        EXPECT_EQ(got.values[v], want.values[v]);
      } else {
        // Relative 1e-5: the near-singular eigenvalue is 1e-13 read from 13 digits.
        EXPECT_TRUE(
            LongNear(got.values[v], want.values[v], 1e-5L * std::fabs(want.values[v]) + 1e-17L))
            << "value " << v;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, CovarianceDiagnosisTest, ::testing::ValuesIn(Cases()),
                         [](const auto& param) { return param.param.name; });

std::vector<std::string> Messages(const DiagnosisResult& r) {
  std::vector<std::string> messages;
  for (const auto& f : r.findings) messages.push_back(f.message);
  return messages;
}

bool IsEigenvalueKind(Kind kind) {
  return kind == Kind::NotPositiveDefinite || kind == Kind::NearlySingular;
}

// The cell checks alone give exactly the full diagnosis's findings but those of the
// eigenvalues, and no eigenvalues: on every fixture above, and on one where each cell check
// fires beside a negative eigenvalue (the correlation of 1.25 between 1 and 2).
TEST(CovarianceDiagnosisCellsOnly, FindsTheCellFindingsAndNoEigenvalues) {
  std::vector<TCase> cases = Cases();
  cases.push_back({"EveryCellCheck",
                   {{{"0.04", "0.05", "0"}, {"0.05", "0.04", "0.01"}, {"0", "0.02", "-0.01"}},
                    {"0.1", "0.1", "0.1"}},
                   {}});
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    const DiagnosisResult full = TDiagnosed(c.problem).result;
    const DiagnosisResult cells = TDiagnosed(c.problem, '.', DiagnosisChecks::CellsOnly).result;
    EXPECT_EQ(cells.eigenvalueStatus, EigenvalueStatus::NotAsked);
    EXPECT_TRUE(cells.eigenvalues.empty());
    EXPECT_TRUE(std::isnan(cells.condition));
    std::vector<std::string> wanted;
    for (const auto& f : full.findings) {
      if (!IsEigenvalueKind(f.kind)) wanted.push_back(f.message);
    }
    EXPECT_EQ(Messages(cells), wanted);
    EXPECT_EQ(cells.status, wanted.empty() ? DiagnosisStatus::Clean : DiagnosisStatus::Findings);
  }
  const DiagnosisResult every =
      TDiagnosed(cases.back().problem, '.', DiagnosisChecks::CellsOnly).result;
  std::vector<Kind> kinds;
  for (const auto& f : every.findings) kinds.push_back(f.kind);
  EXPECT_EQ(kinds, (std::vector<Kind>{Kind::Asymmetry, Kind::NonPositiveVariance,
                                      Kind::CorrelationOutOfRange, Kind::EqualReturns}));
  const DiagnosisResult everyFull = TDiagnosed(cases.back().problem).result;
  EXPECT_TRUE(std::any_of(everyFull.findings.begin(), everyFull.findings.end(), [](const auto& f) {
    return f.kind == Kind::NotPositiveDefinite;
  })) << FindingsText(everyFull.findings);
}

// Values read through covValue diagnose as the same values held in cov, in either mode; an
// input holding both is refused.
TEST(CovarianceDiagnosisCellsOnly, ValuesThroughAnAccessorAsInTheVector) {
  TMemoryTable grid(4, 4);
  TMemoryTable returns(2, 4);
  const std::vector<std::vector<std::string>> rows{
      {"0.04", "0.05", "0"}, {"0.05", "0.04", "0.01"}, {"0", "0.02", "-0.01"}};
  for (int r = 1; r <= 3; ++r) {
    returns.SetCell(1, r, Exact(0.1L * r));
    for (int c = 1; c <= 3; ++c) grid.SetCell(c, r, rows[r - 1][c - 1]);
  }
  const DiagnosisInput held = ReadDiagnosisInput(grid, returns, '.');
  DiagnosisInput viewed = held;
  viewed.cov.clear();
  viewed.covValue = [&held](std::uint32_t i, std::uint32_t j) { return held.cov[i * 3 + j]; };
  const CovarianceDiagnosis diagnosis('.');
  for (const DiagnosisChecks checks : {DiagnosisChecks::All, DiagnosisChecks::CellsOnly}) {
    const DiagnosisResult a = diagnosis.Diagnose(held, checks);
    const DiagnosisResult b = diagnosis.Diagnose(viewed, checks);
    EXPECT_EQ(Messages(b), Messages(a));
    ASSERT_FALSE(b.findings.empty());
    EXPECT_EQ(b.findings[0].values, a.findings[0].values);  // the asymmetric pair, in order
  }
  viewed.cov = held.cov;
  EXPECT_THROW(diagnosis.Diagnose(viewed), std::invalid_argument);
}

// The cells' own texts are quoted; computed numbers carry the separator asked for.
TEST(CovarianceDiagnosisMessages, QuoteCellsAndFormatWithSeparator) {
  const TTextProblem asymmetric{
      {{"0.04", "0.01", "0"}, {"0.01", "0.09", "0.020"}, {"0", "0.025", "0.16"}},
      {"0.1", "0.15", "0.2"}};
  EXPECT_EQ(Messages(TDiagnosed(asymmetric, ',').result),
            std::vector<std::string>{"Ковариации бумаг 2 и 3 различаются: 0.020 и 0.025"});

  const TTextProblem correlated{{{"0.04", "0.05"}, {"0.05", "0.04"}}, {"0.1", "0.2"}};
  EXPECT_EQ(Messages(TDiagnosed(correlated, ',').result),
            (std::vector<std::string>{
                "Корреляция бумаг 1 и 2 равна 1,25, вне отрезка [-1; 1]: ковариация 0.05 при "
                "дисперсиях 0.04 и 0.04",
                "Комбинация бумаг 1 и 2 имеет отрицательную дисперсию: -0,01"}));

  const TTextProblem negative =
      WithEigenvector({0.05L, 0.6L, 0, 0, 0.5L, 0, 0.55L, 0}, EigenvaluesFrom(-0.0123L, 8));
  EXPECT_EQ(Messages(TDiagnosed(negative, ',').result),
            std::vector<std::string>{"Комбинация бумаг 2, 5 и 7 имеет отрицательную дисперсию: "
                                     "-0,0123"});

  std::vector<std::vector<std::string>> rows(10, std::vector<std::string>(10, "0"));
  for (int k = 0; k < 10; ++k) rows[k][k] = "1";
  rows[3][8] = rows[8][3] = "0.9999999999999";
  EXPECT_EQ(
      Messages(TDiagnosed({rows, DistinctReturns(10)}, ',').result),
      std::vector<std::string>{"Бумаги 4 и 9 почти линейно зависимы: число обусловленности 2E13"});

  EXPECT_EQ(Messages(TDiagnosed({{{"0.04", "0"}, {"0", "0.09"}}, {"1E-1", "0.1"}}).result),
            std::vector<std::string>{
                "Ожидаемые доходности всех бумаг равны 1E-1: целевая доходность не может выбрать "
                "портфель"});
}

// A negative direction spread evenly over ten securities: the five largest components are
// named and the list stays open; a second negative direction is listed after the first.
TEST(CovarianceDiagnosisNaming, SpreadDirectionIsCutShortAndOpen) {
  std::vector<Extended> spread;
  for (int k = 0; k < 10; ++k) spread.push_back(1.0L - 0.01L * k);
  const DiagnosisResult r = TDiagnosed(WithEigenvector(spread, EigenvaluesFrom(-0.5L, 10))).result;
  ASSERT_EQ(r.findings.size(), 1u) << FindingsText(r.findings);
  EXPECT_EQ(r.findings[0].securities, (std::vector<std::uint32_t>{1, 2, 3, 4, 5}));
  EXPECT_EQ(r.findings[0].message,
            "Комбинация бумаг 1, 2, 3, 4, 5 и других имеет отрицательную дисперсию: -0.5");
}

TEST(CovarianceDiagnosisNaming, EachNegativeEigenvalueMostNegativeFirst) {
  // diag(1, 1, 1, 1) with V(1,2) = 3 (eigenvalue -2 along 1, 2) and V(3,4) = 1.5 (-0.5 along
  // 3, 4).
  const TTextProblem p{
      {{"1", "3", "0", "0"}, {"3", "1", "0", "0"}, {"0", "0", "1", "1.5"}, {"0", "0", "1.5", "1"}},
      DistinctReturns(4)};
  const DiagnosisResult r = TDiagnosed(p).result;
  std::vector<std::vector<std::uint32_t>> named;
  std::vector<Extended> eigenvalues;
  for (const auto& f : r.findings) {
    if (f.kind != Kind::NotPositiveDefinite) continue;
    named.push_back(f.securities);
    eigenvalues.push_back(f.values[0]);
  }
  EXPECT_EQ(named, (std::vector<std::vector<std::uint32_t>>{{1, 2}, {3, 4}}));
  ASSERT_EQ(eigenvalues.size(), 2u);
  EXPECT_TRUE(LongNear(eigenvalues[0], -2.0L, 1e-15L));
  EXPECT_TRUE(LongNear(eigenvalues[1], -0.5L, 1e-15L));
  EXPECT_TRUE(LongNear(r.eigenvalues.front(), -2.0L, 1e-15L));
  EXPECT_TRUE(LongNear(r.eigenvalues.back(), 4.0L, 1e-15L));
}

// A matrix of one security has no eigenvalues to speak of; an empty grid no findings.
TEST(CovarianceDiagnosisEdges, SmallAndInvalidInputs) {
  const DiagnosisResult one = TDiagnosed({{{"-1"}}, {"0.1"}}).result;
  EXPECT_EQ(one.eigenvalueStatus, EigenvalueStatus::TooSmall);
  ASSERT_EQ(one.findings.size(), 1u);
  EXPECT_EQ(one.findings[0].kind, Kind::NonPositiveVariance);

  EXPECT_EQ(TDiagnosed(TTextProblem{}).result.status, DiagnosisStatus::Clean);

  DiagnosisInput bad;
  bad.count = 2;
  bad.cov = {1, 0, 0};
  bad.returns = {0, 1};
  bad.covText = [](int, int) { return std::string(); };
  bad.returnText = [](int) { return std::string(); };
  EXPECT_THROW(CovarianceDiagnosis('.').Diagnose(bad), std::invalid_argument);
}

TEST(CovarianceDiagnosisEdges, UnreadableCellIsLeftToTheLoad) {
  TMemoryTable grid(3, 3);
  TMemoryTable returns(2, 3);
  for (int r = 1; r <= 2; ++r) {
    returns.SetCell(1, r, "0.1");
    for (int c = 1; c <= 2; ++c) grid.SetCell(c, r, "1");
  }
  grid.SetCell(2, 1, "x");
  EXPECT_THROW(ReadDiagnosisInput(grid, returns, '.'), EConvertError);
}

// The list shows ten findings, then how many more there are.
TEST(FindingsText, ListsTenThenCountsTheRest) {
  const auto findings = [](int n) {
    std::vector<CovarianceFinding> list;
    for (int k = 1; k <= n; ++k) list.push_back({Kind::Asymmetry, {}, {}, "m" + std::to_string(k)});
    return list;
  };
  EXPECT_EQ(FindingsText(findings(0)), "");
  EXPECT_EQ(FindingsText(findings(2)), "m1\nm2");
  EXPECT_EQ(FindingsText(findings(10)), "m1\nm2\nm3\nm4\nm5\nm6\nm7\nm8\nm9\nm10");
  EXPECT_EQ(FindingsText(findings(13)), "m1\nm2\nm3\nm4\nm5\nm6\nm7\nm8\nm9\nm10\nи ещё 3");
}

// Eleven asymmetric pairs in a real diagnosis: ten lines and «и ещё 1».
TEST(FindingsText, RealDiagnosisBeyondTen) {
  std::vector<std::vector<std::string>> rows(6, std::vector<std::string>(6, "0"));
  for (int k = 0; k < 6; ++k) rows[k][k] = "1";
  int pairs = 0;
  for (int r = 0; r < 6 && pairs < 11; ++r) {
    for (int c = r + 1; c < 6 && pairs < 11; ++c, ++pairs) rows[r][c] = "0.01";
  }
  const DiagnosisResult r = TDiagnosed({rows, DistinctReturns(6)}).result;
  ASSERT_EQ(r.findings.size(), 11u);
  const std::string text = FindingsText(r.findings);
  EXPECT_EQ(text.rfind("Ковариации бумаг 1 и 2 различаются: 0.01 и 0\n", 0), 0u) << text;
  EXPECT_EQ(text.substr(text.rfind('\n') + 1), "и ещё 1");
}

TEST(JoinNumbers, RussianLists) {
  using diagnosis::JoinNumbers;
  EXPECT_EQ(JoinNumbers({4}), "4");
  EXPECT_EQ(JoinNumbers({2, 3}), "2 и 3");
  EXPECT_EQ(JoinNumbers({2, 5, 7}), "2, 5 и 7");
  EXPECT_EQ(JoinNumbers({1, 2, 3}, "других"), "1, 2, 3 и других");
}

}  // namespace
}  // namespace kelvora::test
