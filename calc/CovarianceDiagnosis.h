#pragma once

// Checks the covariance matrix and the expected returns before a run and names, in Russian and
// by security number, what would make the minimum-risk answer misleading: a grid that is not
// symmetric, a variance that is not positive, an impossible correlation, a matrix that is not
// positive definite or nearly singular, and returns that cannot steer the choice.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/CellTable.h"
#include "platform/Extended.h"
#include "problem/ProblemValues.h"

namespace kelvora {

// In the order the findings are listed.
enum class FindingKind : std::uint8_t {
  Asymmetry,              // cells (i, j) and (j, i) of the grid hold different values
  NonPositiveVariance,    // a diagonal cell <= 0
  CorrelationOutOfRange,  // |cov| > sqrt(var_i * var_j), both variances positive
  NotPositiveDefinite,    // a negative eigenvalue of the symmetrised matrix
  NearlySingular,         // condition number above kConditionLimit, or singular
  EqualReturns,           // every expected return is the same
};

// One thing wrong with the problem.
//   securities: 1-based numbers, ascending (empty for EqualReturns: it concerns all).
//   values, by kind:
//     Asymmetry             {cell (column b, row a), cell (column a, row b)}, a < b
//     NonPositiveVariance   {the variance}
//     CorrelationOutOfRange {the correlation, the covariance used (mean of the two cells)}
//     NotPositiveDefinite   {the eigenvalue}
//     NearlySingular        {the condition number (+inf when singular), the eigenvalue
//                              smallest in magnitude}
//     EqualReturns          {the common return}
//   message: one Russian sentence quoting the cells' texts as the tables show them and the
//   computed numbers in the general format with the diagnosis's separator.
struct CovarianceFinding {
  FindingKind kind{};
  std::vector<std::uint32_t> securities;
  std::vector<Extended> values;
  std::string message;
};

// The problem as the solver loads it, with the texts the findings quote.
struct DiagnosisInput {
  std::uint32_t count = 0;
  // count * count values: cov[i * count + j] = V(i, j) = the value of the grid cell
  // (column i + 1, row j + 1), the calculator's column-wise reading.
  std::vector<Extended> cov;
  // When set, V(i, j) for 0 <= i, j < count instead of `cov`, which stays empty: a caller
  // whose matrix already lives elsewhere (the solver's storage) need not copy it.
  std::function<Extended(std::uint32_t i, std::uint32_t j)> covValue;
  // count values: returns[k] is the expected return of security k + 1.
  std::vector<Extended> returns;
  // The text of the grid cell (column, row), both from 1, as the grid shows it.
  std::function<std::string(int column, int row)> covText;
  // The text of the expected return of security `row` (from 1).
  std::function<std::string(int row)> returnText;

  Extended Cov(std::uint32_t i, std::uint32_t j) const {
    return covValue ? covValue(i, j) : cov[i * count + j];
  }
};

// The numbers of a problem already read; covText and returnText are the caller's to set.
DiagnosisInput DiagnosisInputFromValues(ProblemValues&& values);

// Reads the input from the window's tables the way the solver loads them (ReadTableValues):
// N = grid rows - 1, numbers read with `separator`. The texts are read from the tables when a
// finding quotes them, so both tables must outlive the returned input.
// Throws EProblemValueError (an EConvertError) for an unreadable cell, without showing
// anything: the solver's load reports it.
DiagnosisInput ReadDiagnosisInput(const ICellTable& covGrid, const ICellTable& returnsList,
                                  char separator);

enum class DiagnosisStatus : std::uint8_t { Clean, Findings };

// Whether the eigenvalue checks (not positive definite, nearly singular) ran.
enum class EigenvalueStatus : std::uint8_t {
  Computed,
  TooSmall,      // fewer than two securities: the variance check says all there is
  NotConverged,  // the eigensolver gave up; those two checks are skipped
  NotAsked,      // the caller asked for the cell checks alone
};

// Which checks Diagnose runs.
enum class DiagnosisChecks : std::uint8_t {
  All,
  // Asymmetry, variances, correlations and equal returns: O(N^2), without the O(N^3)
  // eigenvalues behind "not positive definite" and "nearly singular".
  CellsOnly,
};

struct DiagnosisResult {
  DiagnosisStatus status = DiagnosisStatus::Clean;
  EigenvalueStatus eigenvalueStatus = EigenvalueStatus::TooSmall;
  // Eigenvalues of the symmetrised matrix, ascending; empty unless Computed.
  std::vector<Extended> eigenvalues;
  // Largest over smallest eigenvalue magnitude; +inf when singular, NaN unless Computed.
  // With variances spread over more than four orders of magnitude, that of the matrix scaled
  // to unit variances (the correlations), which is what dependence is judged on.
  Extended condition = 0.0L;
  // Every finding, in the order of FindingKind, then by security numbers (negative
  // eigenvalues most negative first). Not truncated: FindingsText lists the first ten.
  std::vector<CovarianceFinding> findings;
};

class CovarianceDiagnosis {
 public:
  // Above this condition number the matrix counts as nearly singular.
  static constexpr Extended kConditionLimit = 1e12L;
  // An eigenvector is named by its largest components until their squares carry this share
  // of it, at most kMaxNamed ("и других" follows when cut short). A direction that is one
  // security whose variance is not positive is not reported again.
  static constexpr Extended kCarriedShare = 0.9L;
  static constexpr std::size_t kMaxNamed = 5;
  // Significant digits of the numbers the diagnosis computes (correlation, eigenvalue,
  // condition number).
  static constexpr int kShownPrecision = 4;

  // Formats computed numbers with `separator`.
  explicit CovarianceDiagnosis(char separator);
  // The same with the locale's separator, read at construction.
  CovarianceDiagnosis();

  // Expects: cov holds count * count values (or covValue is set and cov empty) and returns
  // count, all finite; covText and returnText are set and answer for 1..count.
  // Returns every finding of the checks asked for (none for a clean problem) and, with All,
  // the eigenvalues behind checks 4 and 5; with CellsOnly the status is NotAsked, no
  // eigenvalues, condition NaN. An eigenvalue within rounding of zero
  // (|λ| <= count * 4ε * max|λ|) counts as zero: not negative, but it makes the matrix
  // singular.
  // Fails: throws std::invalid_argument when the sizes disagree or a text source is missing.
  DiagnosisResult Diagnose(const DiagnosisInput& input,
                           DiagnosisChecks checks = DiagnosisChecks::All) const;

 private:
  char separator_;
};

// The findings listed at most.
inline constexpr std::size_t kListedFindings = 10;

// One message a line (no trailing newline): the first kListedFindings findings, then
// «и ещё K» when K more remain. Empty for no findings.
std::string FindingsText(const std::vector<CovarianceFinding>& findings);

}  // namespace kelvora
