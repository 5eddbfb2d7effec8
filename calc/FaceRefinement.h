#pragma once

// A second way to the answer on one face of the bounds, for an answer that missed its
// constraints: with the securities in `free` between their bounds and every other weight held
// where it is, the least-variance weights solve the bordered system
//   [Sigma_FF 1 mu_F; 1' 0 0; mu_F' 0 0] [w_F; -gamma; -lambda] = [-Sigma_FX w_X; 1 - 1'w_X;
//                                                                 E - mu_X'w_X]
// solved here by a fully pivoted LU in extended precision, then improved by iterative
// refinement with the residuals accumulated in extended precision.

#include <cstdint>
#include <vector>

#include "platform/Extended.h"

namespace kelvora {

// Expects: `weights`, `returns` n values, `cov` n x n row-major, `free` distinct securities
// below n. Replaces the weights of `free` with the solution, divided by the sum of all
// weights. Returns false, changing nothing, when the system is singular to working precision
// (the free block with the two constraints does not fix the weights) or its solution is not
// finite; whether the new weights keep their bounds is for the caller's check.
bool RefineOnFace(std::vector<Extended>& weights, const std::vector<Extended>& cov,
                  const std::vector<Extended>& returns, Extended target,
                  const std::vector<std::uint32_t>& free);

}  // namespace kelvora
