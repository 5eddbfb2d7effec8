#pragma once

// The risk contributions of kelvora-solve's answers, and the weights along the frontier
// (--composition), from what each solve already holds.

#include <cstdint>
#include <ostream>
#include <vector>

#include "calc/ClosedForm.h"
#include "calc/FrontierComposition.h"
#include "calc/RiskContributions.h"
#include "problem/Problem.h"

namespace kelvora {

// V kept through the closed-form solve, which overwrites it, at no extra matrix: the diagonal
// here and V's symmetric part in the strict upper triangle of inversePrev, where the
// elimination never writes (for a symmetric V the solver's own check keeps the very same
// values there). Construct before the solve.
class KeptStorageCovariance {
 public:
  explicit KeptStorageCovariance(const ClosedFormStorage& storage);
  // Valid while the storage lives.
  CovarianceCell Cell() const;
  Extended MinReturn() const { return minReturn_; }
  Extended MaxReturn() const { return maxReturn_; }

 private:
  const ExtendedRow* upper_;
  std::vector<Extended> diagonal_;
  Extended minReturn_ = 0.0L;
  Extended maxReturn_ = 0.0L;
};

// The contributions of `weights`, never stopped.
RiskContributions ContributionsOf(const std::vector<Extended>& weights, const CovarianceCell& cell);

// Why a composition could not be made, in the command's words.
std::string CompositionFailureText(CompositionStatus status);

// The --composition table: a header line "return<TAB>corner<TAB>1<TAB>..<TAB>N", then a line
// per portfolio by increasing return: the return, 1 for a corner portfolio and 0 for an evenly
// spaced return, and the N weights, raw values (RawNumberText).
std::string CompositionOutputText(const FrontierComposition& composition, int points);

// --composition: the unconstrained line after a solve on `storage` (with the range of the
// returns kept before it), or the long-only corners of `problem`. Return 0 with the table
// written to `out`, or 3 with the reason on `err`. The second fails with EProblemValueError
// for an unreadable number.
int WriteLineComposition(const ClosedFormResult& result, const ClosedFormStorage& storage,
                         const KeptStorageCovariance& kept, int points, std::string& out,
                         std::ostream& err);
int RunLongOnlyComposition(const Problem& problem, char separator, int points, std::ostream& out,
                           std::ostream& err);

}  // namespace kelvora
