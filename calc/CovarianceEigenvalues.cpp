/*
 * Eigenvalues are solved once, in long double, at construction; eigenvectors are solved only at
 * the first Direction call, from the referenced matrix_, and cached in vectors_ for every later
 * call.
 */
#include "calc/CovarianceEigenvalues.h"

namespace kelvora {

CovarianceEigenvalues::CovarianceEigenvalues(const Matrix& symmetric)
    : matrix_(symmetric), values_(symmetric, Eigen::EigenvaluesOnly) {}

bool CovarianceEigenvalues::Converged() const {
  return values_.info() == Eigen::Success;
}

const CovarianceEigenvalues::Vector& CovarianceEigenvalues::Values() const {
  return values_.eigenvalues();
}

CovarianceEigenvalues::Vector CovarianceEigenvalues::Direction(Eigen::Index k) {
  if (!vectors_) {
    // Scaled first: long double entries may lie beyond the range of double.
    const Extended scale = matrix_.cwiseAbs().maxCoeff();
    // Dividing by the largest magnitude leaves the eigenvectors unchanged; a zero matrix is left
    // as it is rather than divided by zero.
    const Matrix scaled = scale > 0.0L ? Matrix(matrix_ / scale) : matrix_;
    const Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> fast(scaled.cast<double>(),
                                                              Eigen::ComputeEigenvectors);
    if (fast.info() == Eigen::Success) {
      vectors_ = fast.eigenvectors().cast<Extended>();
    } else {
      vectors_ =
          Eigen::SelfAdjointEigenSolver<Matrix>(matrix_, Eigen::ComputeEigenvectors).eigenvectors();
    }
  }
  return vectors_->col(k);
}

}  // namespace kelvora
