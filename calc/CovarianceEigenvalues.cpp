#include "calc/CovarianceEigenvalues.h"

namespace kelvora {

TCovarianceEigenvalues::TCovarianceEigenvalues(const Matrix& symmetric)
    : matrix_(symmetric), values_(symmetric, Eigen::EigenvaluesOnly) {}

bool TCovarianceEigenvalues::Converged() const {
  return values_.info() == Eigen::Success;
}

const TCovarianceEigenvalues::Vector& TCovarianceEigenvalues::Values() const {
  return values_.eigenvalues();
}

TCovarianceEigenvalues::Vector TCovarianceEigenvalues::Direction(Eigen::Index k) {
  if (!vectors_) {
    // Scaled first: long double entries may lie beyond the range of double.
    const Extended scale = matrix_.cwiseAbs().maxCoeff();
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
