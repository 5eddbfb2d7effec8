#pragma once

// The least-deviation order as a mixed integer linear programme, solved by GLPK. With
// f_i = floor(t_i / c_i), r_i = t_i - f_i c_i and x_i = f_i + y_i, the deviation of security
// i at whole lots is the convex function through (0, r_i), (1, c_i - r_i) with slope c_i
// beyond: d_i >= r_i + (c_i - 2 r_i) y_i, d_i >= c_i y_i - r_i, d_i >= r_i - c_i y_i. The
// first row is the one that keeps the relaxation tight (without it every fractional order
// has deviation zero and the search proves nothing); min sum d_i, sum c_i y_i <= B - sum f_i c_i.
//
// Expects: the targets as for GreedyLots and a feasible start (its lot counts); the search
// never returns an order worse than the start. Returns the lot counts and whether the search
// proved them best; Stopped when `stop` was set during the search.

#include <atomic>
#include <cstdint>
#include <vector>

#include "calc/LotGreedy.h"

namespace kelvora {

enum class LotProgrammeStatus { Solved, Stopped, TimeLimit };

struct LotProgrammeResult {
  LotProgrammeStatus status = LotProgrammeStatus::Solved;
  std::vector<std::int64_t> lots;  // the start when the search found nothing better
};

LotProgrammeResult SolveLotProgramme(const LotTargets& problem,
                                     const std::vector<std::int64_t>& start,
                                     const std::atomic<bool>& stop);

}  // namespace kelvora
