/*
 * Keeps what one closed-form solve leaves for the whole frontier. BasisOfSolve copies the sums and
 * the vectors V^-1 1 and V^-1 m from the solve's storage, unless the solve ended Stopped,
 * ZeroPivot or Overflow. SolveFrontierBasis copies row-major inputs into storage of its own, then
 * solves. Exists tells whether the copied sums describe a frontier.
 */
#include "calc/FrontierBasis.h"

#include <cmath>

namespace kelvora {

bool FrontierBasis::Exists() const {
  const Extended d = D();
  // With equal returns the frontier is one point, so only D's finiteness is required, not its
  // sign.
  return status == ClosedFormStatus::Solved && sums.A > 0.0L && std::isfinite(sums.A) &&
         std::isfinite(d) && (equalReturns || d >= 0.0L);
}

FrontierBasis BasisOfSolve(const ClosedFormResult& result, const ClosedFormStorage& storage) {
  FrontierBasis basis;
  switch (result.status) {
    case ClosedFormStatus::Stopped:
    case ClosedFormStatus::ZeroPivot:
    case ClosedFormStatus::Overflow:
      basis.status = result.status;
      return basis;
    // Every other status counts as Solved here, since the sums and vectors were still computed;
    // Exists judges them.
    default:
      break;
  }
  basis.status = ClosedFormStatus::Solved;
  basis.sums = result.sums;
  basis.equalReturns = result.degeneracy.spread <= result.degeneracy.bound;
  basis.invOnes.assign(storage.invOnes, storage.invOnes + storage.count);
  basis.invReturns.assign(storage.invReturns, storage.invReturns + storage.count);
  return basis;
}

FrontierBasis SolveFrontierBasis(std::uint32_t n, const std::vector<Extended>& returns,
                                 const std::vector<Extended>& cov, const std::atomic<bool>& stop) {
  ClosedFormBuffers buffers(n);
  const ClosedFormStorage s = buffers.Storage();
  for (std::uint32_t i = 0; i < n; ++i) {
    s.returns[i] = returns[i];
    // The cast keeps i * n from overflowing 32 bits.
    for (std::uint32_t j = 0; j < n; ++j) s.cov[i][j] = cov[static_cast<std::size_t>(i) * n + j];
  }
  // The sums do not depend on the target: the first return is one the solve always accepts.
  const ClosedFormResult result = SolveClosedForm(s, returns[0], stop);
  return BasisOfSolve(result, s);
}

}  // namespace kelvora
