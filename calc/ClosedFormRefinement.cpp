#include "calc/ClosedFormRefinement.h"

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <limits>
#include <optional>

#include "calc/BorderedLu.h"
#include "calc/CompensatedSum.h"
#include "calc/FpuScope.h"

namespace kelvora {
namespace {

constexpr int kMaxSteps = 40;

class Refinement {
 public:
  Refinement(const RefinementInput& in, Extended* weights)
      : in_(in),
        n_(in.v.count),
        w_(weights),
        p_(n_),
        mp_(n_),
        r_(n_),
        size_(n_),
        z_(n_ + 2),
        best_(n_) {}

  RefinementOutcome Run(const std::atomic<bool>& stop) {
    RefinementOutcome out;
    if (!SetBasis()) return out;
    Iterate(stop, out);
    if (out.met || out.stopped || in_.workspace == nullptr) return out;
    // The inverse did not serve (V singular, or nearly): K itself may still be well posed.
    lu_.emplace(in_.v, p_.data(), in_.workspace);
    if (!lu_->Factor()) return out;
    const RefinementOutcome first = out;
    Iterate(stop, out);
    out.steps += first.steps;
    return out;
  }

 private:
  void Iterate(const std::atomic<bool>& stop, RefinementOutcome& out) {
    std::fill_n(w_, n_, 0.0L);
    l1_ = l2_ = 0.0L;
    // From zero, the first step is the closed form itself in the new basis.
    AnswerResiduals current = Evaluate();
    Extended bestError = std::numeric_limits<Extended>::infinity();
    AnswerResiduals best = current;
    const Extended bound = CheckBound(n_);
    out.steps = 0;
    for (int step = 1; step <= kMaxSteps; ++step) {
      if (stop.load(std::memory_order_relaxed)) {
        out.stopped = true;
        return;
      }
      Correct(current);
      current = Evaluate();
      out.steps = step;
      const Extended error = current.Worst();
      if (!(error < bestError)) break;  // no longer converging (or not a number)
      const bool halved = error <= bestError / 2;
      bestError = error;
      best = current;
      std::copy_n(w_, n_, best_.begin());
      bestL1_ = l1_;
      bestL2_ = l2_;
      // Within the bound, steps go on only while they still gain a bit.
      if (error == 0.0L || (error <= bound && !halved)) break;
    }
    std::copy(best_.begin(), best_.end(), w_);
    out.residuals = best;
    if (in_.accurateVariance) out.accurateVariance = AccurateVariance();
    out.met = bestError <= bound;
  }

  // p = (m - c) / s with s the power of two nearest the spread of m - c.
  bool SetBasis() {
    // The sums of a useless inverse may put B2 / A anywhere, and a shift far from the returns
    // would make p nearly a multiple of 1: any return in their range serves as well.
    const auto [low, high] = std::minmax_element(in_.returns, in_.returns + n_);
    const Extended c = in_.shift >= *low && in_.shift <= *high ? in_.shift : *low / 2 + *high / 2;
    Extended spread = 0.0L;
    for (std::uint32_t i = 0; i < n_; ++i) {
      spread = std::max(spread, std::fabs(in_.returns[i] - c));
    }
    if (!(spread > 0.0L) || !std::isfinite(spread)) return false;
    int exponent = 0;
    std::frexp(spread, &exponent);
    shift_ = c;
    scale_ = std::ldexp(1.0L, exponent);
    for (std::uint32_t i = 0; i < n_; ++i) p_[i] = (in_.returns[i] - c) / scale_;
    // M p, and the four entries of S = [1 p]' M [1 p].
    ApplyInverse(p_.data(), mp_.data());
    for (std::uint32_t i = 0; i < n_; ++i) {
      s11_ += in_.invOnes[i];
      s12_ += mp_[i];
      s21_ += p_[i] * in_.invOnes[i];
      s22_ += p_[i] * mp_[i];
    }
    det_ = s11_ * s22_ - s12_ * s21_;
    return std::isfinite(det_) && det_ != 0.0L;
  }

  // w'V w of the best answer as l1 1'w + l2 p'w - w'r, every sum carried with its rounding.
  Extended AccurateVariance() {
    const ConstraintBasis basis{p_.data(), shift_, scale_};
    Extended sumResidual = 0.0L;
    Extended returnResidual = 0.0L;
    CompensatedResiduals(in_.v, in_.returns, in_.target, w_, basis, bestL1_, bestL2_, r_.data(),
                         size_.data(), sumResidual, returnResidual);
    Extended sumHi = 0.0L, sumLo = 0.0L, pHi = 0.0L, pLo = 0.0L, rHi = 0.0L, rLo = 0.0L;
    for (std::uint32_t i = 0; i < n_; ++i) {
      AddCompensated(sumHi, sumLo, w_[i]);
      AddProductCompensated(pHi, pLo, p_[i], w_[i]);
      AddProductCompensated(rHi, rLo, r_[i], w_[i]);
    }
    return bestL1_ * (sumHi + sumLo) + bestL2_ * (pHi + pLo) - (rHi + rLo);
  }

  // y = M x, by the preconditioner given or the elimination's inverse row by row.
  void ApplyInverse(const Extended* x, Extended* y) const {
    if (in_.preconditioner != nullptr) {
      in_.preconditioner->Apply(x, y);
      return;
    }
    for (std::uint32_t l = 0; l < n_; ++l) {
      const Extended* const row = in_.inverse[l].get();
      Extended acc = 0.0L;
      for (std::uint32_t c = 0; c < n_; ++c) acc += row[c] * x[c];
      y[l] = acc;
    }
  }

  // The answer's errors, then its residuals once more with their rounding carried, for the
  // next step.
  AnswerResiduals Evaluate() {
    const ConstraintBasis basis{p_.data(), shift_, scale_};
    AnswerResiduals a = EvaluateAnswer(in_.v, in_.returns, in_.target, w_, basis, l1_, l2_,
                                       r_.data(), size_.data());
    CompensatedResiduals(in_.v, in_.returns, in_.target, w_, basis, l1_, l2_, r_.data(),
                         size_.data(), a.sumResidual, a.returnResidual);
    return a;
  }

  // One step: solve K d = residual with M in place of V^-1 (or with K's own factors), and
  // add d.
  void Correct(const AnswerResiduals& a) {
    if (lu_) {
      CorrectByFactors(a);
      return;
    }
    // z = M r
    ApplyInverse(r_.data(), z_.data());
    Extended g1 = 0.0L;
    Extended g2 = 0.0L;
    for (std::uint32_t l = 0; l < n_; ++l) {
      g1 += z_[l];
      g2 += p_[l] * z_[l];
    }
    const Extended rho1 = a.sumResidual;
    const Extended rho2 = (a.returnResidual - shift_ * a.sumResidual) / scale_;
    const Extended h1 = rho1 - g1;
    const Extended h2 = rho2 - g2;
    const Extended d1 = (s22_ * h1 - s12_ * h2) / det_;
    const Extended d2 = (s11_ * h2 - s21_ * h1) / det_;
    for (std::uint32_t i = 0; i < n_; ++i) {
      w_[i] += z_[i] + in_.invOnes[i] * d1 + mp_[i] * d2;
    }
    l1_ += d1;
    l2_ += d2;
  }

  void CorrectByFactors(const AnswerResiduals& a) {
    std::copy(r_.begin(), r_.end(), z_.begin());
    z_[n_] = a.sumResidual;
    z_[n_ + 1] = (a.returnResidual - shift_ * a.sumResidual) / scale_;
    lu_->Solve(z_.data());
    for (std::uint32_t i = 0; i < n_; ++i) w_[i] += z_[i];
    l1_ += z_[n_];
    l2_ += z_[n_ + 1];
  }

  const RefinementInput& in_;
  const std::uint32_t n_;
  Extended* const w_;
  std::vector<Extended> p_, mp_, r_, size_, z_, best_;
  Extended shift_ = 0.0L;
  Extended scale_ = 1.0L;
  Extended s11_ = 0.0L, s12_ = 0.0L, s21_ = 0.0L, s22_ = 0.0L, det_ = 0.0L;
  Extended l1_ = 0.0L, l2_ = 0.0L;
  Extended bestL1_ = 0.0L, bestL2_ = 0.0L;
  std::optional<BorderedLu> lu_;
};

}  // namespace

RefinementOutcome RefineClosedForm(const RefinementInput& in, Extended* weights,
                                   const std::atomic<bool>& stop) {
  const FaultFlagsKept kept;
  Refinement refinement(in, weights);
  return refinement.Run(stop);
}

}  // namespace kelvora
