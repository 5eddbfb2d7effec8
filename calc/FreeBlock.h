#pragma once

// The free securities of a critical line: the inverse S of their covariance block, kept up to
// date by bordering as securities join and leave (O(k^2) a step instead of a fresh O(k^3)
// factorisation), together with the products a = S s_F and b = S 1_F (s the slopes) and the
// covariance columns of the free securities gathered side by side, all updated alongside.
//
// Every step changes S by a rank-one term. Written into S at once, each term would store all
// k^2 elements, and 80-bit stores are the dearest x87 operation; so up to kDeferred terms wait
// beside S (S = S0 + sum sigma(i) v(i) v(i)') and are folded in together, one store an element
// for the lot. S0 and the terms are kept as split pairs, which read back cheaply.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "calc/SplitExtended.h"
#include "platform/Extended.h"

namespace kelvora {

class TFreeBlock {
 public:
  // Expects: `covariance` is n x n row-major and symmetric with every element within the
  // double range (each is kept as a split pair), `slopes` holds n values; both outlive this
  // object. Starts with no free security.
  TFreeBlock(std::uint32_t n, const std::vector<Extended>& covariance,
             const std::vector<Extended>& slopes);

  // Expects: security j (0 .. n-1) is not free. Appends j at position Size() and borders the
  // inverse with its row and column. Returns false, changing nothing, when the Schur
  // complement of j is not positive: the free block would not be positive definite.
  bool Add(std::uint32_t j);
  // Expects: position p < Size(). Removes the security there; the last free security moves
  // into position p.
  void Remove(std::uint32_t p);

  std::uint32_t Size() const { return static_cast<std::uint32_t>(free_.size()); }
  // The security at position p.
  std::uint32_t Security(std::uint32_t p) const { return free_[p]; }
  // S s_F and S 1_F: Size() values each, by position.
  const Extended* SlopeProduct() const { return a_.data(); }
  const Extended* OneProduct() const { return b_.data(); }
  // Sigma(j, F) for any security j: Size() values, by position.
  const TSplitExtended* CovRow(std::uint32_t j) const { return columns_.get() + j * n_; }

 private:
  static constexpr std::uint32_t kDeferred = 16;

  // Element (r, c) of the inverse, both positions below Size().
  Extended At(std::uint32_t r, std::uint32_t c) const;
  Extended Cov(std::uint32_t i, std::uint32_t j) const { return (*cov_)[i * n_ + j]; }
  TSplitExtended* Base(std::uint32_t r) { return base_.get() + r * n_; }
  const TSplitExtended* Base(std::uint32_t r) const { return base_.get() + r * n_; }
  // Term components of position p: kDeferred values.
  TSplitExtended* Terms(std::uint32_t p) { return terms_.data() + p * kDeferred; }
  const TSplitExtended* Terms(std::uint32_t p) const { return terms_.data() + p * kDeferred; }
  // Appends the term sigma v v' (v over the first Size() positions), folding first when full.
  void Defer(Extended sigma, const Extended* v);
  void Fold();
  void MoveLastInto(std::uint32_t p);

  std::uint32_t n_;
  const std::vector<Extended>* cov_;
  const std::vector<Extended>* slopes_;
  std::vector<std::uint32_t> free_;
  // n_ x n_ pairs left unwritten at the start: only what the block has written is ever read,
  // and zeroing two n_ x n_ arrays would touch every page of them for each walk.
  struct FreeStorage {
    void operator()(TSplitExtended* p) const { ::operator delete[](p); }
  };
  using Storage = std::unique_ptr<TSplitExtended[], FreeStorage>;
  static Storage Unwritten(std::size_t count);

  // S0: Size() x Size(), row stride n_.
  Storage base_;
  // The waiting terms: sigma(i), and v(i)(p) at terms_[p * kDeferred + i].
  std::vector<Extended> sigma_;
  std::vector<TSplitExtended> terms_;
  std::uint32_t deferred_ = 0;
  std::vector<Extended> a_;
  std::vector<Extended> b_;
  // n_ x Size(): row j holds Sigma(j, F), stored with row stride n_.
  Storage columns_;
  std::vector<Extended> scratch_;
  std::vector<Extended> column_;
  std::vector<TSplitExtended> splitColumn_;
};

}  // namespace kelvora
