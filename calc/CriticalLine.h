#pragma once

// One branch of the long-only frontier by the critical line algorithm (Markowitz): the
// weights that maximise lambda s'w - w'Sigma w / 2 subject to sum w = 1 and w >= 0, for lambda
// from +infinity down to 0, where s is the branch's slope vector (the returns for the efficient
// branch, their negatives for the inefficient one). On each segment between two events the
// free (positive) weights are w = alpha + lambda beta with
//   a = S s_F, b = S 1_F (S the inverse of the free block), alpha = b / 1'b,
//   beta = a - b (1'a / 1'b),
// and a zero weight j keeps the non-negative multiplier eta(j) = c(j) + lambda d(j). An event
// is a free weight reaching zero (it leaves) or a multiplier reaching zero (it enters).

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

#include "calc/CornerPortfolio.h"
#include "calc/FreeBlock.h"
#include "platform/Extended.h"

namespace kelvora {

enum class LineStatus : std::uint8_t {
  Done,                 // the corners reach lambda = 0
  Stopped,              // the stop flag was seen set
  NotPositiveDefinite,  // a free block lost positive definiteness (a Schur complement <= 0)
  Breakdown,            // far more events than a frontier can have: rounding made it cycle
  Enough,               // the caller's test said the corners so far are enough
};

// Told each corner once it is final (no later event can join it), with the corners so far;
// returns true to end the walk there.
using CornerTest = std::function<bool(const std::vector<CornerPortfolio>&)>;

class TCriticalLine {
 public:
  // Expects: n >= 1; `slopes` holds n values and `covariance` n x n row-major values, symmetric
  // and positive definite, each within the double range; both outlive this object.
  TCriticalLine(std::uint32_t n, const std::vector<Extended>& slopes,
                const std::vector<Extended>& covariance);

  // Expects: `start` is not empty, its securities share the highest slope, and the
  // minimum-variance weights of `start` alone (sum one, any sign) are all positive, which
  // makes them the branch's first corner. Walks down to lambda = 0, recording the corners
  // (weights, risk, lambda, entered, left; ret stays 0 for the caller). Polls `stop`
  // before each event. Returns Done, or why it ended early. With `enough`, the walk asks it
  // at every final corner (the last but one of Corners()) and ends with Enough on true; the
  // last corner recorded then may still lack events of its lambda.
  LineStatus Run(const std::vector<std::uint32_t>& start, const std::atomic<bool>& stop,
                 const CornerTest& enough = {});

  const std::vector<CornerPortfolio>& Corners() const { return corners_; }
  std::vector<CornerPortfolio> TakeCorners() { return std::move(corners_); }

 private:
  struct TEvent {
    bool found = false;
    bool leaves = false;
    std::uint32_t security = 0;
    std::uint32_t position = 0;  // in the free block, for a leaving security
    Extended lambda = 0.0L;
  };
  static constexpr std::uint32_t kNone = 0xFFFFFFFFu;

  void ComputeLine();
  TEvent NextEvent();
  void ConsiderLeaving(TEvent& best) const;
  void ConsiderEntering(TEvent& best);
  void RecordCorner(Extended lambda, const TEvent* event);

  std::uint32_t n_;
  const std::vector<Extended>* slopes_;
  TFreeBlock block_;
  std::vector<bool> free_;
  // The current segment, by position in the free block.
  std::vector<Extended> alpha_;
  std::vector<Extended> beta_;
  std::vector<Extended> freeSlopes_;
  // a and b split for the multipliers' products with the covariance rows.
  std::vector<TSplitExtended> splitA_;
  std::vector<TSplitExtended> splitB_;
  Extended sumA_ = 0.0L;
  Extended sumB_ = 0.0L;
  // All free slopes equal: beta is exactly zero and the weights stay put while lambda moves.
  bool flat_ = false;
  Extended flatSlope_ = 0.0L;
  // The security of the last event may not undo it at the next one: rounding can give it a
  // slope of the wrong sign right at its corner, and the walk would cycle.
  std::uint32_t justEntered_ = kNone;
  std::uint32_t justLeft_ = kNone;
  std::vector<CornerPortfolio> corners_;
};

}  // namespace kelvora
