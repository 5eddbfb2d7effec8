#pragma once

// Ledoit-Wolf shrinkage of the sample covariance toward the constant-correlation target
// (O. Ledoit, M. Wolf, "Honey, I shrunk the sample covariance matrix", J. Portfolio
// Management 30(4), 2004). With S the sample covariance of divisor T, s_ii its variances,
// r_ij = s_ij / sqrt(s_ii s_jj) and rbar the mean of r_ij over i < j:
//   target      F_ii = s_ii, F_ij = rbar sqrt(s_ii s_jj);
//   pi          = sum_ij 1/T sum_t ((y_it - m_i)(y_jt - m_j) - s_ij)^2;
//   rho         = sum_i pi_ii + sum_{i != j} rbar/2 (sqrt(s_jj/s_ii) theta_ii,ij
//                                                    + sqrt(s_ii/s_jj) theta_jj,ij),
//                 theta_ii,ij = 1/T sum_t ((y_it - m_i)^2 - s_ii)((y_it - m_i)(y_jt - m_j) - s_ij);
//   gamma       = sum_ij (F_ij - s_ij)^2;
//   intensity   = max(0, min(1, (pi - rho) / gamma / T)).
// The intensity is scale-free, and the target scales with S, so the same intensity is applied
// here to the sample covariance of divisor T - 1: with intensity 0 the result is exactly the
// unshrunk estimate.

#include "estimate/SampleMoments.h"
#include "estimate/SeriesMatrix.h"

namespace kelvora {

struct ShrunkCovariance {
  // The intensity in [0, 1]: the weight of the target.
  Extended intensity = 0;
  // The mean correlation of the sample, the target's common correlation.
  Extended meanCorrelation = 0;
  // intensity F + (1 - intensity) S, both of divisor T - 1, per period.
  SeriesMatrix covariance;
};

// Expects: T x N returns (T >= 2, N >= 2, no constant column) and their sample moments.
// Returns: the shrunk covariance and its intensity. When the sample already equals the
// target (always so for N = 2), gamma is zero and the intensity is 0.
ShrunkCovariance ShrinkToConstantCorrelation(const SeriesMatrix& returns,
                                             const SampleMoments& moments);

}  // namespace kelvora
