#pragma once

// The closed form of mean-variance analysis on working storage: Gauss-Jordan inversion of V
// without pivoting, V^-1 * 1 and V^-1 * m, the four sums, the weights and the risk. Its
// operation order is fixed: every result is bit for bit what it always was. The window's
// calculator runs it on its own storage; the command on storage it loads itself.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/Extended.h"

namespace kelvora {

using ExtendedRow = std::unique_ptr<Extended[]>;
using ExtendedRows = std::unique_ptr<ExtendedRow[]>;

// The working storage of one solve, not owned: four matrices as arrays of separately
// allocated rows, four vectors. As loaded: cov holds V (V[i][j] = cov[i][j]), inverse the
// identity, invOnes and invReturns zeros; covPrev, inversePrev and weights allocated, unset.
struct ClosedFormStorage {
  std::uint32_t count = 0;
  ExtendedRow* cov = nullptr;
  ExtendedRow* covPrev = nullptr;
  ExtendedRow* inverse = nullptr;
  ExtendedRow* inversePrev = nullptr;
  Extended* returns = nullptr;
  Extended* weights = nullptr;
  Extended* invReturns = nullptr;
  Extended* invOnes = nullptr;
};

// What a load allocates: everything the elimination works on, or V, m and the vectors alone
// (a solve by a factorisation of its own, SolveFastClosedForm), the rest added when needed.
enum class ClosedFormSpace { Elimination, ValuesOnly };

// Owns a complete load's storage for callers other than the window's calculator.
class ClosedFormBuffers {
 public:
  // Allocates for n securities with inverse = identity and invOnes = invReturns = 0; V and m
  // are the caller's to fill. With ValuesOnly, covPrev, inverse and inversePrev stay null
  // until AddEliminationSpace. Throws std::bad_alloc.
  explicit ClosedFormBuffers(std::uint32_t n, ClosedFormSpace space = ClosedFormSpace::Elimination);
  // Allocates what ValuesOnly left out (nothing when it is there), keeping V and m.
  // Throws std::bad_alloc.
  void AddEliminationSpace();
  ClosedFormStorage Storage();

 private:
  std::uint32_t count_;
  ExtendedRows cov_, covPrev_, inverse_, inversePrev_;
  ExtendedRow returns_, weights_, invReturns_, invOnes_;
};

enum class ClosedFormStatus {
  Solved,
  // The expected returns are all equal (see ClosedFormDegeneracy) and the target is their
  // common return: the minimum-variance portfolio, weights V^-1 1 / A, risk 1 / sqrt(A).
  MinimumVariance,
  Stopped,
  // A division by zero: a pivot exactly zero (or the sum A of V^-1 exactly zero). No result.
  ZeroPivot,
  // A value beyond the range of extended numbers, or a variance beyond that of doubles.
  Overflow,
  // The expected returns are all equal and the target is not their common return: no
  // portfolio reaches it. commonReturn tells the return; no result.
  DegenerateReturns,
  // The variance came out negative (V not positive definite; also 1 / A for equal returns):
  // weights are given, risk is NaN.
  NegativeVariance,
  // The elimination's answer missed its own equations (see ClosedFormMiss) and iterative
  // refinement gave one that meets them: these weights, risk sqrt(w'V w).
  Refined,
  // The elimination's answer missed its own equations and refinement could not make one that
  // meets them: V is too close to singular for this target. No result; `dependent` names
  // the securities of V's most nearly dependent direction when it was found.
  NearlySingular,
};

// The four scalar products of the closed form.
struct ClosedFormSums {
  Extended A = 0.0L;   // 1'V^-1 1
  Extended B1 = 0.0L;  // 1'V^-1 m
  Extended B2 = 0.0L;  // m'V^-1 1
  Extended C = 0.0L;   // m'V^-1 m
};

// The test for equal returns: they count as equal only when they are within the rounding of
// reading them, spread = max m - min m <= bound = 2 u max |m|, u = 2^-64. Returns further
// apart, however little, define a target-return constraint of their own, which the general
// closed form (refined when it must be) meets.
struct ClosedFormDegeneracy {
  Extended spread = 0.0L;
  Extended bound = 0.0L;
};

// How far the elimination's answer missed its own equations, when they were checked (a
// symmetric V whose general closed form was computed).
struct ClosedFormMiss {
  bool checked = false;
  // 1'w - 1 and m'w - E of the elimination's weights (NaN when it gave none).
  Extended sum = 0.0L;
  Extended target = 0.0L;
  // The largest backward error of its equations (see ClosedFormCheck), and the bound.
  Extended backwardError = 0.0L;
  Extended bound = 0.0L;
};

struct ClosedFormResult {
  ClosedFormStatus status = ClosedFormStatus::Stopped;
  // Valid from the sums phase on (every status but Stopped, ZeroPivot and Overflow).
  ClosedFormSums sums;
  ClosedFormDegeneracy degeneracy;
  // For MinimumVariance and DegenerateReturns: the return every security shares (the first
  // return when all are the same number, else B2 / A); 0 otherwise.
  Extended commonReturn = 0.0L;
  // storage.weights, copied; empty unless HasWeights().
  std::vector<Extended> weights;
  // The minimum risk; NaN for NegativeVariance, -1 when there is no result.
  Extended risk = -1.0L;
  ClosedFormMiss miss;
  // The weights are those of the refinement (status Refined, or NegativeVariance after it).
  bool refined = false;
  int refinementSteps = 0;
  // The variance came out within its rounding bound of zero, of either sign: V is singular and
  // admits a riskless portfolio. A negative one gives risk 0 (in place of the domain error).
  bool riskless = false;
  // For NearlySingular: the securities (from 1) of V's most nearly dependent direction, and
  // V's condition number (+inf when singular); empty and NaN when not found.
  std::vector<std::uint32_t> dependent;
  Extended condition = 0.0L;

  bool HasWeights() const {
    return status == ClosedFormStatus::Solved || status == ClosedFormStatus::MinimumVariance ||
           status == ClosedFormStatus::NegativeVariance || status == ClosedFormStatus::Refined;
  }
};

// Below this count of securities the elimination stays on the calling thread: its steps are
// too short for the threads' hand-over to pay.
inline constexpr std::uint32_t kParallelEliminationFrom = 150;

// Up to this count of securities a refusal (NearlySingular) names the nearly dependent
// securities: above it the eigenvalues behind the names would cost a share of the solve.
inline constexpr std::uint32_t kNamedDependenceUpTo = 500;

// How the solve may use the machine's cores. No option changes a single bit of a result.
struct ClosedFormOptions {
  // Threads of the elimination, the calling thread included; 0 means one for each core.
  unsigned workers = 0;
  // The least count of securities that the elimination shares among threads.
  std::uint32_t minParallelSize = kParallelEliminationFrom;
  // Called after each completed elimination step with the number of steps done (of
  // storage.count), on one of the solve's threads while the others wait: keep it short; it
  // must not throw.
  std::function<void(std::uint32_t stepsDone)> progress;
};

// Expects: storage of a complete load, solved at most once; `stop` only goes false -> true.
// Returns: the result; without HasWeights() there is no portfolio to show. Runs in
// extended precision, rounding to nearest; the floating-point status is clear on return. The
// elimination runs on options.workers threads from options.minParallelSize securities on
// (fewer when the system has no more threads to give), with the very results, faults and
// stops of one thread; a stop request is honoured within one elimination step. For a
// symmetric V the general closed form's answer is checked against its own equations and,
// where it misses them, refined or refused (Refined, NearlySingular); an answer that meets
// them keeps every bit. The strict upper triangle of inversePrev, which the elimination
// never writes, keeps V for that check.
// Fails: std::bad_alloc when the copy of the weights or the check's vectors cannot be
// allocated (before any work), or a refinement's (after the elimination).
ClosedFormResult SolveClosedForm(const ClosedFormStorage& storage, Extended targetReturn,
                                 const std::atomic<bool>& stop,
                                 const ClosedFormOptions& options = {});

// The share of the elimination's work done after `steps` of its `count` steps, 0 to 1: later
// steps take longer, as the inverse fills up.
double EliminationShareDone(std::uint32_t steps, std::uint32_t count);

}  // namespace kelvora
