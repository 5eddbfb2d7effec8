#pragma once

// The eigenvalues of the symmetrised covariance matrix, and its eigenvectors on demand. Inside
// calc/ only: it speaks Eigen.

#include <Eigen/Eigenvalues>

#include <optional>

#include "platform/Extended.h"

namespace kelvora {

class CovarianceEigenvalues {
 public:
  using Matrix = Eigen::Matrix<Extended, Eigen::Dynamic, Eigen::Dynamic>;
  using Vector = Eigen::Matrix<Extended, Eigen::Dynamic, 1>;

  // Expects: a symmetric matrix of finite values (only its lower triangle is read) that
  // outlives this object.
  // Computes the eigenvalues in long double; no eigenvectors yet.
  explicit CovarianceEigenvalues(const Matrix& symmetric);

  // Returns false when the eigensolver did not converge; nothing else may be asked then.
  bool Converged() const;
  // Ascending.
  const Vector& Values() const;
  // Returns the unit eigenvector of Values()(k), k < size.
  // The vectors come from one double-precision solve of the matrix scaled to magnitude 1,
  // made at the first call: they only decide which securities carry a direction, and long
  // double vectors cost about ten times the whole diagnosis at N = 100. Eigenvalues closer
  // than double rounding may swap their vectors, which any vector of their span would do.
  // Falls back to a long double solve if the double one does not converge.
  Vector Direction(Eigen::Index k);

 private:
  const Matrix& matrix_;
  Eigen::SelfAdjointEigenSolver<Matrix> values_;
  std::optional<Matrix> vectors_;
};

}  // namespace kelvora
