#pragma once

#include <cstdint>
#include <vector>

#include "platform/Extended.h"

namespace kelvora {

// A corner of the long-only frontier: a portfolio where the set of securities held changes.
// Between two adjacent corners of a branch the optimal weights are linear in the return.
struct CornerPortfolio {
  Extended ret = 0.0L;  // expected return, sum of mu(i) w(i)
  // The return above the lowest return, sum of (mu(i) - min mu) w(i): the differences of
  // returns keep what ret loses where returns sit far closer together than their size, so
  // corners are ordered and interpolated by it.
  Extended excess = 0.0L;
  Extended risk = 0.0L;  // sqrt(w' Sigma w), from the line: to about cond(Sigma) ulps
  // The least trade-off between return and variance (the lambda of the branch's problem,
  // max lambda s'w - w'Sigma w / 2) at which this portfolio is the branch's optimum: it
  // decreases along the branch to 0 at the minimum-variance corner that ends it.
  Extended lambda = 0.0L;
  // N weights, each in [0, 1], summing to one to a few ulps.
  std::vector<Extended> weights;
  // Securities (0-based) that join the held set here, and those whose weight falls to zero
  // here. The first corner of a branch lists its held set as entered, together with any
  // security that joins while the weights stay put (a segment where all held returns are
  // equal); events that fall on the very same lambda also share one corner.
  std::vector<std::uint32_t> entered;
  std::vector<std::uint32_t> left;
};

}  // namespace kelvora
