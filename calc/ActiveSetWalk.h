#pragma once

// The parametric active-set walk behind the constrained frontier. For a parameter t the
// problem is
//   minimise w'Sigma w / 2 - t sign mu'w  subject to  sum w = 1,
//   lower(t) <= w <= upper(t),  groupLower(t) <= sum of w over g <= groupUpper(t),
// every limit linear in t (a + t b). Securities are free or held at a bound; groups are
// inactive or held at a limit. For a fixed such state the free weights and the multipliers
// are linear in t: the walk computes that segment, finds the first t at which a free weight
// meets a bound, a held bound's multiplier changes sign, a group meets a limit or a held
// group's multiplier changes sign, changes the state there and goes on.
//
// The inverse S of the free block of Sigma is kept by bordering (one security joins or
// leaves: a rank-one change, O(k^2)), with the products of S and the right-hand vectors
// (returns, ones, each group's indicator, the covariances with the held weights) updated
// alongside in O(k) each.

#include <cstdint>
#include <vector>

#include "calc/WeightLimits.h"
#include "platform/Extended.h"

namespace kelvora {

enum class WalkSide : std::uint8_t { Free, Lower, Upper };

struct WalkEvent {
  enum class Kind : std::uint8_t { None, SecurityBinds, SecurityFrees, GroupBinds, GroupFrees };
  Kind kind = Kind::None;
  std::uint32_t index = 0;
  WalkSide side = WalkSide::Free;  // the limit met, for SecurityBinds and GroupBinds
  Extended t = 0.0L;
};

// A limit linear in the walk's parameter: value + t rate.
struct MovingLimit {
  Extended value = 0.0L;
  Extended rate = 0.0L;
};

class ActiveSetWalk {
 public:
  // Expects: n >= 1, `cov` n x n row-major, symmetric and positive definite, `returns` n
  // values; groups' members below n. Copies what it needs. Starts with every security free,
  // no group held and slope sign 0.
  ActiveSetWalk(std::uint32_t n, const std::vector<Extended>& cov,
                const std::vector<Extended>& returns,
                const std::vector<std::vector<std::uint32_t>>& groups);

  // Makes every security free. Returns false when a free block loses positive definiteness.
  bool FreeAll();

  // The limits as functions of t (infinite values for absent ones, with rate 0).
  void SetLimits(std::vector<MovingLimit> lower, std::vector<MovingLimit> upper,
                 std::vector<MovingLimit> groupLower, std::vector<MovingLimit> groupUpper);
  void SetSlopeSign(int sign) {
    sign_ = static_cast<Extended>(sign);
    last_ = {};
    multipliersKnown_ = false;
  }

  // Recomputes the covariances with the held weights from scratch (after SetLimits moved a
  // held bound).
  void RebuildHeld();

  // The segment of the current state: false when the held limits leave the free weights no
  // solution (their rows on the free securities are dependent).
  bool ComputeSegment();
  // The first event at or after t (Kind::None when there is none). Expects ComputeSegment.
  WalkEvent NextEvent(Extended t) const;
  // Changes the state as the event says. Returns false when a free block loses positive
  // definiteness.
  bool Apply(const WalkEvent& event);

  // After an event that left the held rows dependent (ComputeSegment false): a limit held
  // before it now binds no more and another does its work. Releases the held limit whose
  // release leaves a segment that moves inwards from the released limit while the event's own
  // multiplier keeps its sign, and computes that segment. Returns false, changing nothing,
  // when there is none: no weights meet the limits beyond the event.
  bool ReleaseForEvent(const WalkEvent& event);

  // All n weights at t on the current segment.
  std::vector<Extended> WeightsAt(Extended t) const;
  // Weight changes per unit t on the current segment (zero for held securities).
  std::vector<Extended> Direction() const;
  // Whether some free weight moves on the current segment beyond rounding.
  bool Moving() const;
  // w'Sigma w at t on the current segment, from the optimality conditions.
  Extended VarianceAt(Extended t) const;
  // The held limits, sorted.
  std::vector<LimitRef> Held() const;

  WalkSide SecuritySide(std::uint32_t j) const { return side_[j]; }
  WalkSide GroupSide(std::uint32_t g) const { return groupSide_[g]; }
  std::uint32_t FreeCount() const { return static_cast<std::uint32_t>(free_.size()); }

 private:
  static constexpr std::uint32_t kNone = 0xFFFFFFFFu;

  Extended& S(std::uint32_t r, std::uint32_t c) { return inverse_[r * n_ + c]; }
  Extended S(std::uint32_t r, std::uint32_t c) const { return inverse_[r * n_ + c]; }
  Extended Cov(std::uint32_t i, std::uint32_t j) const { return cov_[i * n_ + j]; }
  // Sigma(j, F) by position, read straight through memory.
  Extended* FreeColumns(std::uint32_t j) { return freeColumns_.data() + j * n_; }
  const Extended* FreeColumns(std::uint32_t j) const { return freeColumns_.data() + j * n_; }
  Extended* Product(std::uint32_t r) { return products_.data() + r * n_; }
  const Extended* Product(std::uint32_t r) const { return products_.data() + r * n_; }
  Extended RightHand(std::uint32_t r, std::uint32_t j) const;
  bool InRow(std::int32_t row, std::uint32_t j) const {
    return row < 0 || member_[static_cast<std::uint32_t>(row) * n_ + j] != 0;
  }

  bool AddFree(std::uint32_t j);
  void RemoveFree(std::uint32_t p, Extended heldValue, Extended heldRate);
  // (Sigma w)(j) - t sign mu(j) - (A' gamma)(j) = c + t d for a held security j. Expects
  // RateBounds on the current segment.
  void Multiplier(std::uint32_t j, Extended& c, Extended& d, Extended& scale) const;
  // Every held security's multiplier on the current segment, computed once a segment.
  void HeldMultipliers() const;
  // |beta| plus its rounding scale for each free position, which Multiplier's scale weighs.
  void RateBounds() const;
  // The value and rate of a group's summed weight on the current segment.
  void GroupSum(std::uint32_t g, Extended& value, Extended& rate, Extended& scale) const;
  MovingLimit HeldLimit(std::uint32_t j) const;
  bool MovesInwards(const WalkEvent& released) const;
  bool KeepsSign(const WalkEvent& event) const;
  MovingLimit GroupLimit(std::uint32_t g) const;

  std::uint32_t n_;
  std::uint32_t groupCount_;
  std::vector<Extended> cov_;
  std::vector<Extended> returns_;
  std::vector<char> member_;  // groupCount_ x n_
  Extended sign_ = 0.0L;

  std::vector<MovingLimit> lower_, upper_, groupLower_, groupUpper_;
  std::vector<WalkSide> side_;
  std::vector<WalkSide> groupSide_;

  // The free securities by position, each security's position (kNone when held), and S by
  // position with row stride n_.
  std::vector<std::uint32_t> free_;
  std::vector<std::uint32_t> position_;
  std::vector<Extended> inverse_;
  // n_ x n_: row j holds Sigma(j, F) by position (the first FreeCount() values).
  std::vector<Extended> freeColumns_;
  // Sigma times the held weights, split into the value and the rate in t.
  std::vector<Extended> heldValue_, heldRate_;
  // S times the free part of each right-hand vector: returns, ones, groups, then the two
  // held-weight vectors.
  std::vector<Extended> products_;
  std::uint32_t productCount_;

  // The segment: free weights alpha + t beta by position, the held rows (-1 the budget, else
  // the group) and their multipliers gamma0 + t gamma1.
  std::vector<Extended> alpha_, beta_, betaScale_;
  std::vector<std::int32_t> rows_;
  std::vector<Extended> gamma0_, gamma1_, gammaScale_;
  std::vector<Extended> scratch_;
  // The held multipliers c + t d and their rounding scales by security, valid while
  // multipliersKnown_ (ComputeSegment clears it: the segment's trials need no more than one).
  mutable std::vector<Extended> multiplierValue_, multiplierRate_, multiplierScale_;
  mutable bool multipliersKnown_ = false;
  mutable std::vector<Extended> rateBound_;
  // The last event's subject may not undo it at the next: rounding can put its reverse at
  // the very same t, and the walk would cycle.
  WalkEvent last_;
};

}  // namespace kelvora
