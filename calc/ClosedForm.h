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

// Owns a complete load's storage for callers other than the window's calculator.
class ClosedFormBuffers {
 public:
  // Allocates for n securities with inverse = identity and invOnes = invReturns = 0; V and m
  // are the caller's to fill. Throws std::bad_alloc.
  explicit ClosedFormBuffers(std::uint32_t n);
  ClosedFormStorage Storage();

 private:
  std::uint32_t count_;
  ExtendedRows cov_, covPrev_, inverse_, inversePrev_;
  ExtendedRow returns_, weights_, invReturns_, invOnes_;
};

enum class ClosedFormStatus {
  Solved,
  Stopped,
  // A pivot that is exactly zero, or any value beyond the range: no result.
  ZeroPivotOrOverflow,
  // The variance came out negative (V not positive definite): weights are given, risk is NaN.
  NegativeVariance,
};

// The four scalar products of the closed form.
struct ClosedFormSums {
  Extended A = 0.0L;   // 1'V^-1 1
  Extended B1 = 0.0L;  // 1'V^-1 m
  Extended B2 = 0.0L;  // m'V^-1 1
  Extended C = 0.0L;   // m'V^-1 m
};

struct ClosedFormResult {
  ClosedFormStatus status = ClosedFormStatus::Stopped;
  // Valid from the sums phase on (Solved and NegativeVariance).
  ClosedFormSums sums;
  // storage.weights, copied; empty unless Solved or NegativeVariance.
  std::vector<Extended> weights;
  // The minimum risk; NaN for NegativeVariance, -1 when there is no result.
  Extended risk = -1.0L;

  bool HasWeights() const {
    return status == ClosedFormStatus::Solved || status == ClosedFormStatus::NegativeVariance;
  }
};

// Below this count of securities the elimination stays on the calling thread: its steps are
// too short for the threads' hand-over to pay.
inline constexpr std::uint32_t kParallelEliminationFrom = 150;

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
// Returns: the result; on Stopped or ZeroPivotOrOverflow nothing further is usable. Runs in
// extended precision, rounding to nearest; the floating-point status is clear on return. The
// elimination runs on options.workers threads from options.minParallelSize securities on
// (fewer when the system has no more threads to give), with the very results, faults and
// stops of one thread; a stop request is honoured within one elimination step.
// Fails: std::bad_alloc when the copy of the weights cannot be allocated (before any work).
ClosedFormResult SolveClosedForm(const ClosedFormStorage& storage, Extended targetReturn,
                                 const std::atomic<bool>& stop,
                                 const ClosedFormOptions& options = {});

// The share of the elimination's work done after `steps` of its `count` steps, 0 to 1: later
// steps take longer, as the inverse fills up.
double EliminationShareDone(std::uint32_t steps, std::uint32_t count);

}  // namespace kelvora
