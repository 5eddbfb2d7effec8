#include "calc/CovarianceDiagnosis.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <optional>
#include <stdexcept>

#include "calc/CovarianceEigenvalues.h"
#include "calc/DiagnosisMessages.h"
#include "platform/DecimalSeparator.h"
#include "platform/FloatConvert.h"

namespace kelvora {
namespace {

using Matrix = CovarianceEigenvalues::Matrix;
using Vector = CovarianceEigenvalues::Vector;

constexpr Extended kEpsilon = std::numeric_limits<Extended>::epsilon();
constexpr Extended kInfinity = std::numeric_limits<Extended>::infinity();
// A correlation computed from an exactly perfect one may come out a few units of rounding
// above 1; the singularity check speaks for those.
constexpr Extended kCorrelationSlack = 16 * kEpsilon;
// Eigenvalues this many units of rounding (times N and the largest magnitude) from zero are
// zero: the eigensolver cannot tell their sign.
constexpr Extended kZeroSlack = 4 * kEpsilon;
// Variances spread wider than this are scaled away before the dependence is judged.
constexpr Extended kScaledSpread = 1e4L;

// Half of each rather than half of the sum, which could overflow.
Extended Mean(Extended a, Extended b) {
  return a / 2 + b / 2;
}

// The securities that carry most of an eigenvector.
struct NamedSecurities {
  std::vector<std::uint32_t> numbers;  // 1-based, ascending
  bool open = false;                   // cut short at kMaxNamed
};

NamedSecurities NameCarriers(const Vector& v) {
  const auto n = static_cast<std::uint32_t>(v.size());
  std::vector<std::uint32_t> order(n);
  std::iota(order.begin(), order.end(), 0u);
  std::stable_sort(order.begin(), order.end(),
                   [&v](std::uint32_t a, std::uint32_t b) { return v(a) * v(a) > v(b) * v(b); });
  const Extended wanted = CovarianceDiagnosis::kCarriedShare * v.squaredNorm();
  NamedSecurities named;
  Extended carried = 0.0L;
  for (std::uint32_t k = 0; k < n; ++k) {
    if (!named.numbers.empty() && carried >= wanted) break;
    if (named.numbers.size() == CovarianceDiagnosis::kMaxNamed) {
      named.open = true;
      break;
    }
    carried += v(order[k]) * v(order[k]);
    named.numbers.push_back(order[k] + 1);
  }
  std::sort(named.numbers.begin(), named.numbers.end());
  return named;
}

// One run of the checks over one input, filling one result.
class Checks {
 public:
  Checks(const DiagnosisInput& input, char separator, DiagnosisResult& result)
      : in_(input), n_(input.count), separator_(separator), out_(result) {}

  void Asymmetry() {
    for (std::uint32_t i = 0; i < n_; ++i) {
      for (std::uint32_t j = i + 1; j < n_; ++j) {
        if (in_.Cov(i, j) == in_.Cov(j, i)) continue;
        // Row i, column j first: the cell above the diagonal, as the grid is read.
        Add(FindingKind::Asymmetry, {i + 1, j + 1}, {in_.Cov(j, i), in_.Cov(i, j)},
            diagnosis::AsymmetryMessage(i + 1, j + 1, CellText(j, i), CellText(i, j)));
      }
    }
  }

  void Variances() {
    for (std::uint32_t i = 0; i < n_; ++i) {
      if (in_.Cov(i, i) > 0.0L) continue;
      Add(FindingKind::NonPositiveVariance, {i + 1}, {in_.Cov(i, i)},
          diagnosis::VarianceMessage(i + 1, CellText(i, i)));
    }
  }

  void Correlations() {
    for (std::uint32_t i = 0; i < n_; ++i) {
      for (std::uint32_t j = i + 1; j < n_; ++j) Correlation(i, j);
    }
  }

  void NoEigenvalues(EigenvalueStatus status) {
    out_.eigenvalueStatus = status;
    out_.condition = std::numeric_limits<Extended>::quiet_NaN();
  }

  void EigenvalueChecks() {
    if (n_ < 2) {
      NoEigenvalues(EigenvalueStatus::TooSmall);
      return;
    }
    Matrix s(n_, n_);
    for (std::uint32_t i = 0; i < n_; ++i) {
      for (std::uint32_t j = 0; j < n_; ++j) s(i, j) = Mean(in_.Cov(i, j), in_.Cov(j, i));
    }
    CovarianceEigenvalues eigen(s);
    if (!eigen.Converged()) {
      NoEigenvalues(EigenvalueStatus::NotConverged);
      return;
    }
    out_.eigenvalueStatus = EigenvalueStatus::Computed;
    const Vector& lambda = eigen.Values();  // ascending
    out_.eigenvalues.assign(lambda.data(), lambda.data() + lambda.size());
    const Extended largest = std::max(std::fabs(lambda(0)), std::fabs(lambda(n_ - 1)));
    const Extended zero = static_cast<Extended>(n_) * kZeroSlack * largest;
    for (std::uint32_t k = 0; k < n_ && lambda(k) < -zero; ++k) {
      const NamedSecurities named = NameCarriers(eigen.Direction(k));
      if (ReportedVariance(named)) continue;
      Add(FindingKind::NotPositiveDefinite, named.numbers, {lambda(k)},
          diagnosis::NegativeVarianceMessage(named.numbers, named.open, Shown(lambda(k))));
    }
    // Securities of very different variances make the matrix's condition number large
    // without any of them being nearly dependent (0,09 beside 1e20): dependence is a
    // property of the correlations, so it is judged on the matrix scaled to unit variances.
    if (const std::optional<Matrix> scaled = ScaledToUnitVariances(s)) {
      CovarianceEigenvalues scaledEigen(*scaled);
      if (scaledEigen.Converged()) {
        const Vector& mu = scaledEigen.Values();
        const Extended scaledLargest = std::max(std::fabs(mu(0)), std::fabs(mu(n_ - 1)));
        Singularity(scaledEigen, static_cast<Extended>(n_) * kZeroSlack * scaledLargest,
                    scaledLargest);
        return;
      }
    }
    Singularity(eigen, zero, largest);
  }

  void Returns() {
    if (n_ < 2) return;
    const auto differs = [this](Extended r) { return r != in_.returns[0]; };
    if (std::any_of(in_.returns.begin(), in_.returns.end(), differs)) return;
    Add(FindingKind::EqualReturns, {}, {in_.returns[0]},
        diagnosis::EqualReturnsMessage(in_.returnText(1)));
  }

 private:
  void Correlation(std::uint32_t i, std::uint32_t j) {
    const Extended vi = in_.Cov(i, i);
    const Extended vj = in_.Cov(j, j);
    if (!(vi > 0.0L && vj > 0.0L)) return;  // reported as a variance already
    const Extended c = Mean(in_.Cov(i, j), in_.Cov(j, i));
    // Divided one root at a time: the product of two variances could overflow.
    const Extended rho = c / std::sqrt(vi) / std::sqrt(vj);
    if (!(std::fabs(rho) > 1.0L + kCorrelationSlack)) return;
    std::vector<std::string> covTexts{CellText(j, i)};
    if (in_.Cov(i, j) != in_.Cov(j, i)) covTexts.push_back(CellText(i, j));
    Add(FindingKind::CorrelationOutOfRange, {i + 1, j + 1}, {rho, c},
        diagnosis::CorrelationMessage(i + 1, j + 1, Shown(rho), covTexts, CellText(i, i),
                                      CellText(j, j)));
  }

  // D^-1/2 S D^-1/2, D the variances, when they are all positive and spread over more than
  // kScaledSpread; none otherwise (the unscaled matrix then says the same).
  std::optional<Matrix> ScaledToUnitVariances(const Matrix& s) const {
    const Vector d = s.diagonal();
    if (!(d.minCoeff() > 0.0L) || !(d.maxCoeff() > kScaledSpread * d.minCoeff())) {
      return std::nullopt;
    }
    const Vector root = d.cwiseSqrt().cwiseInverse();
    Matrix scaled = root.asDiagonal() * s * root.asDiagonal();
    for (std::uint32_t i = 0; i < n_; ++i) scaled(i, i) = 1.0L;
    return scaled;
  }

  void Singularity(CovarianceEigenvalues& eigen, Extended zero, Extended largest) {
    if (largest == 0.0L) {  // the zero matrix: its variances say it all
      out_.condition = kInfinity;
      return;
    }
    const Vector& lambda = eigen.Values();
    Eigen::Index smallest = 0;
    lambda.cwiseAbs().minCoeff(&smallest);
    const Extended least = lambda(smallest);
    const bool singular = std::fabs(least) <= zero;
    out_.condition = singular ? kInfinity : largest / std::fabs(least);
    // A direction already reported as negative is not named twice.
    if (least < -zero || !(out_.condition > CovarianceDiagnosis::kConditionLimit)) return;
    const NamedSecurities named = NameCarriers(eigen.Direction(smallest));
    if (ReportedVariance(named)) return;
    Add(FindingKind::NearlySingular, named.numbers, {out_.condition, least},
        diagnosis::DependenceMessage(named.numbers, named.open,
                                     singular ? std::string() : Shown(out_.condition)));
  }

  // A direction that is one security whose variance was found not positive: said already.
  bool ReportedVariance(const NamedSecurities& named) const {
    if (named.open || named.numbers.size() != 1) return false;
    const std::uint32_t i = named.numbers[0] - 1;
    return !(in_.Cov(i, i) > 0.0L);
  }

  // The text of the cell holding V(i, j).
  std::string CellText(std::uint32_t i, std::uint32_t j) const {
    return in_.covText(static_cast<int>(i + 1), static_cast<int>(j + 1));
  }

  std::string Shown(Extended value) const {
    return FloatToStrF(value, TFloatFormat::ffGeneral, CovarianceDiagnosis::kShownPrecision, 0,
                       separator_);
  }

  void Add(FindingKind kind, std::vector<std::uint32_t> securities, std::vector<Extended> values,
           std::string message) {
    out_.findings.push_back({kind, std::move(securities), std::move(values), std::move(message)});
  }

  const DiagnosisInput& in_;
  std::uint32_t n_;
  char separator_;
  DiagnosisResult& out_;
};

}  // namespace

DiagnosisInput DiagnosisInputFromValues(ProblemValues&& values) {
  DiagnosisInput input;
  input.count = static_cast<std::uint32_t>(values.count);
  input.cov = std::move(values.cov);
  input.returns = std::move(values.returns);
  return input;
}

DiagnosisInput ReadDiagnosisInput(const ICellTable& covGrid, const ICellTable& returnsList,
                                  char separator) {
  DiagnosisInput input = DiagnosisInputFromValues(ReadTableValues(covGrid, returnsList, separator));
  input.covText = [&covGrid](int column, int row) { return covGrid.Cell(column, row); };
  input.returnText = [&returnsList](int row) { return returnsList.Cell(1, row); };
  return input;
}

CovarianceDiagnosis::CovarianceDiagnosis(char separator) : separator_(separator) {}

CovarianceDiagnosis::CovarianceDiagnosis() : separator_(DecimalSeparator()) {}

DiagnosisResult CovarianceDiagnosis::Diagnose(const DiagnosisInput& input,
                                              DiagnosisChecks checks) const {
  const std::size_t n = input.count;
  const std::size_t cells = input.covValue ? 0 : n * n;
  if (input.cov.size() != cells || input.returns.size() != n || !input.covText ||
      !input.returnText) {
    throw std::invalid_argument("covariance diagnosis: inconsistent input");
  }
  DiagnosisResult result;
  Checks run(input, separator_, result);
  run.Asymmetry();
  run.Variances();
  run.Correlations();
  if (checks == DiagnosisChecks::All) {
    run.EigenvalueChecks();
  } else {
    run.NoEigenvalues(EigenvalueStatus::NotAsked);
  }
  run.Returns();
  if (!result.findings.empty()) result.status = DiagnosisStatus::Findings;
  return result;
}

std::string FindingsText(const std::vector<CovarianceFinding>& findings) {
  std::string text;
  const std::size_t listed = std::min(findings.size(), kListedFindings);
  for (std::size_t k = 0; k < listed; ++k) {
    if (k > 0) text += '\n';
    text += findings[k].message;
  }
  if (findings.size() > listed) text += '\n' + diagnosis::MoreMessage(findings.size() - listed);
  return text;
}

}  // namespace kelvora
