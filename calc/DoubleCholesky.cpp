#include "calc/DoubleCholesky.h"

#include <Eigen/Cholesky>
#include <Eigen/Core>
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace kelvora {

struct DoubleCholesky::Factors {
  explicit Factors(std::uint32_t n) : matrix(n, n), work(n) {}
  Eigen::MatrixXd matrix;
  // Factored in place as it is made: the matrix then holds L in its lower triangle, and no
  // second copy exists.
  std::optional<Eigen::LLT<Eigen::Ref<Eigen::MatrixXd>, Eigen::Lower>> llt;
  mutable Eigen::VectorXd work;
};

DoubleCholesky::DoubleCholesky(std::uint32_t count)
    : count_(count), factors_(std::make_unique<Factors>(count)) {}

DoubleCholesky::~DoubleCholesky() = default;

bool DoubleCholesky::Factor(const KeptCovariance& v) {
  const std::uint32_t n = count_;
  Extended largest = 0.0L;
  for (std::uint32_t i = 0; i < n; ++i) {
    largest = std::max(largest, std::fabs(v.diagonal[i]));
    const Extended* const row = v.upper[i].get();
    for (std::uint32_t j = i + 1; j < n; ++j) largest = std::max(largest, std::fabs(row[j]));
  }
  if (!(largest > 0.0L) || !std::isfinite(largest)) return false;
  std::frexp(largest, &scaleExponent_);
  // Column j of the lower triangle is row j of the upper one: both run through memory.
  Eigen::MatrixXd& a = factors_->matrix;
  for (std::uint32_t j = 0; j < n; ++j) {
    double* const column = a.col(j).data();
    column[j] = static_cast<double>(std::ldexp(v.diagonal[j], -scaleExponent_));
    const Extended* const row = v.upper[j].get();
    for (std::uint32_t i = j + 1; i < n; ++i) {
      column[i] = static_cast<double>(std::ldexp(row[i], -scaleExponent_));
    }
  }
  factors_->llt.emplace(a);
  if (factors_->llt->info() != Eigen::Success || !a.diagonal().allFinite()) return false;
  // The squares of the pivots bound V's condition number from below. Beyond 10^9 a double
  // factor leaves each step of the refinement so little to gain that its stop, judged on
  // residuals near their own rounding, can come before the weights have their last digits.
  const double smallestPivot = a.diagonal().minCoeff();
  const double largestPivot = a.diagonal().maxCoeff();
  return smallestPivot * smallestPivot > 1e-9 * largestPivot * largestPivot;
}

void DoubleCholesky::Apply(const Extended* x, Extended* y) const {
  const std::uint32_t n = count_;
  Extended largest = 0.0L;
  for (std::uint32_t i = 0; i < n; ++i) largest = std::max(largest, std::fabs(x[i]));
  if (!(largest > 0.0L) || !std::isfinite(largest)) {
    std::fill_n(y, n, largest == 0.0L ? 0.0L : largest);
    return;
  }
  int exponent = 0;
  std::frexp(largest, &exponent);
  Eigen::VectorXd& work = factors_->work;
  for (std::uint32_t i = 0; i < n; ++i) {
    work[i] = static_cast<double>(std::ldexp(x[i], -exponent));
  }
  factors_->llt->solveInPlace(work);
  // V^-1 = 2^-scaleExponent_ (V 2^-scaleExponent_)^-1.
  for (std::uint32_t i = 0; i < n; ++i) {
    y[i] = std::ldexp(static_cast<Extended>(work[i]), exponent - scaleExponent_);
  }
}

}  // namespace kelvora
