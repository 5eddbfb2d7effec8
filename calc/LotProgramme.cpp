/*
 * Improves a feasible lot order by solving the least-deviation programme with GLPK's branch and
 * cut. Shift splits each target into whole lots f_i and a rest r_i. Build turns the shifted lot
 * columns y_i and the deviation columns d_i into rows, with the start's own deviation bounding
 * every y_i. The relaxation is solved by simplex, then intopt searches; Callback offers the start
 * once and ends the search when stop is set. ReadLots maps the columns back to lot counts, which
 * replace the start only when they fit the budget and deviate strictly less.
 */
#include "calc/LotProgramme.h"

#include <glpk.h>

#include <cmath>

namespace kelvora {

namespace {

// The search gives up after this long and keeps the best order found: a budget a thousand
// times the lots of a hundred securities is settled in milliseconds.
constexpr int kTimeLimitMs = 10000;

// Each target is split at its whole lots, e.g. t = 230, c = 100 gives f = 2, r = 30, and every f_i
// c_i spent comes off the slack.
struct Shifted {
  std::vector<Extended> floors;  // f_i
  std::vector<Extended> rests;   // r_i
  Extended slack = 0.0L;         // B - sum f_i c_i
};

Shifted Shift(const LotTargets& p) {
  Shifted s;
  s.slack = p.budget;
  for (std::uint32_t i = 0; i < p.costs.size(); ++i) {
    const Extended f = std::floor(p.targets[i] / p.costs[i]);
    s.floors.push_back(f);
    s.rests.push_back(p.targets[i] - f * p.costs[i]);
    s.slack -= f * p.costs[i];
  }
  return s;
}

Extended Deviation(const LotTargets& p, const std::vector<std::int64_t>& x) {
  Extended sum = 0.0L;
  for (std::uint32_t i = 0; i < x.size(); ++i) sum += LotGap(p, i, x[i]);
  return sum;
}

// y_i's range: no order better than the start moves security i further than the start's
// whole deviation from its target, and a position keeps its weight's side.
void SetColumnBounds(glp_prob* lp, const LotTargets& p, const Shifted& s, Extended bound) {
  for (std::uint32_t i = 0; i < p.costs.size(); ++i) {
    // Example: t = 250, c = 100, bound 60 gives lo = ceil(1.9) = 2 and hi = floor(3.1) = 3, so
    // with f = 2 the column y ranges over 0..1.
    Extended lo = std::ceil((p.targets[i] - bound) / p.costs[i]);
    Extended hi = std::floor((p.targets[i] + bound) / p.costs[i]);
    if (p.shortOnly[i])
      hi = std::fmin(hi, 0.0L);
    else
      lo = std::fmax(lo, 0.0L);
    // A range emptied by the sign clamp or by rounding collapses onto lo, and equal ends make the
    // column fixed instead of infeasible.
    if (hi < lo) hi = lo;
    // GLPK numbers columns from 1: y_i is column i + 1 and d_i is column n + i + 1.
    const auto col = static_cast<int>(i) + 1;
    glp_set_col_kind(lp, col, GLP_IV);
    const auto l = static_cast<double>(lo - s.floors[i]);
    const auto h = static_cast<double>(hi - s.floors[i]);
    glp_set_col_bnds(lp, col, l == h ? GLP_FX : GLP_DB, l, h);
  }
}

// Adds the row d + yCoef * y >= rhs; GLPK's index and value arrays are 1-based, so slot 0 is
// ignored.
void AddRow(glp_prob* lp, int d, int y, double yCoef, double rhs) {
  const int row = glp_add_rows(lp, 1);
  const int index[3] = {0, d, y};
  const double value[3] = {0.0, 1.0, yCoef};
  glp_set_mat_row(lp, row, 2, index, value);
  glp_set_row_bnds(lp, row, GLP_LO, rhs, 0.0);
}

void Build(glp_prob* lp, const LotTargets& p, const Shifted& s, Extended bound) {
  const auto n = static_cast<int>(p.costs.size());
  glp_set_obj_dir(lp, GLP_MIN);
  glp_add_cols(lp, 2 * n);
  SetColumnBounds(lp, p, s, bound);
  std::vector<int> index(static_cast<std::size_t>(n) + 1);
  std::vector<double> cost(static_cast<std::size_t>(n) + 1);
  for (int i = 0; i < n; ++i) {
    const int d = n + i + 1;
    // d_i is bounded only from below by 0; its objective weight of 1 pushes it down onto the
    // largest of its three rows.
    glp_set_col_bnds(lp, d, GLP_LO, 0.0, 0.0);
    glp_set_obj_coef(lp, d, 1.0);
    const auto c = static_cast<double>(p.costs[static_cast<std::size_t>(i)]);
    const auto r = static_cast<double>(s.rests[static_cast<std::size_t>(i)]);
    // The three rows are, in order, d >= r + (c - 2r) y, d >= c y - r and d >= r - c y. With c =
    // 100, r = 30: y = 0 gives d = 30, and y = 1 gives d = 70 = |230 - 300|.
    AddRow(lp, d, i + 1, -(c - 2.0 * r), r);
    AddRow(lp, d, i + 1, -c, -r);
    AddRow(lp, d, i + 1, c, r);
    index[static_cast<std::size_t>(i) + 1] = i + 1;
    cost[static_cast<std::size_t>(i) + 1] = c;
  }
  const int budget = glp_add_rows(lp, 1);
  glp_set_mat_row(lp, budget, n, index.data(), cost.data());
  // Lots bought above the floors may cost at most the slack, which is the same as sum x_i c_i <=
  // B.
  glp_set_row_bnds(lp, budget, GLP_UP, 0.0, static_cast<double>(s.slack));
}

struct Search {
  const std::atomic<bool>* stop;
  std::vector<double> start;  // 1-based, every column
  // Set once the start has been handed over, so later heuristic calls leave it out.
  bool offered = false;
  bool stopped = false;
};

void Callback(glp_tree* tree, void* info) {
  auto* search = static_cast<Search*>(info);
  // Polled at every callback; a set stop ends the search and is recorded so the status can tell it
  // apart from a time limit.
  if (search->stop->load(std::memory_order_relaxed)) {
    search->stopped = true;
    glp_ios_terminate(tree);
    return;
  }
  if (glp_ios_reason(tree) == GLP_IHEUR && !search->offered) {
    search->offered = true;
    glp_ios_heur_sol(tree, search->start.data());
  }
}

std::vector<double> StartColumns(const LotTargets& p, const Shifted& s,
                                 const std::vector<std::int64_t>& start) {
  const std::size_t n = start.size();
  std::vector<double> cols(2 * n + 1, 0.0);
  for (std::uint32_t i = 0; i < n; ++i) {
    // The start in shifted form, y_i = x_i - f_i, with d_i at its exact deviation so the point
    // meets every row.
    cols[i + 1] = static_cast<double>(static_cast<Extended>(start[i]) - s.floors[i]);
    cols[n + i + 1] = static_cast<double>(LotGap(p, i, start[i]));
  }
  return cols;
}

std::vector<std::int64_t> ReadLots(glp_prob* lp, const Shifted& s) {
  std::vector<std::int64_t> x(s.floors.size());
  for (std::uint32_t i = 0; i < x.size(); ++i) {
    // nearbyint removes the small fractional noise that a double value of an integer column can
    // carry before the floor is added back.
    const double y = std::nearbyint(glp_mip_col_val(lp, static_cast<int>(i) + 1));
    x[i] = static_cast<std::int64_t>(s.floors[i] + static_cast<Extended>(y));
  }
  return x;
}

bool WithinBudget(const LotTargets& p, const std::vector<std::int64_t>& x) {
  Extended cost = 0.0L;
  // The budget is rechecked in Extended precision over the real lot counts, not GLPK's doubles.
  for (std::uint32_t i = 0; i < x.size(); ++i) cost += static_cast<Extended>(x[i]) * p.costs[i];
  return cost <= p.budget;
}

}  // namespace

LotProgrammeResult SolveLotProgramme(const LotTargets& p, const std::vector<std::int64_t>& start,
                                     const std::atomic<bool>& stop) {
  LotProgrammeResult result{LotProgrammeStatus::Solved, start};
  const Shifted s = Shift(p);
  const Extended startDeviation = Deviation(p, start);
  glp_term_out(GLP_OFF);
  glp_prob* lp = glp_create_prob();
  Build(lp, p, s, startDeviation);
  Search search{&stop, StartColumns(p, s, start)};
  // The relaxation is solved first, without presolving, so that the search works on the
  // programme as built and the greedy start can be offered to it column for column.
  glp_smcp simplex;
  glp_init_smcp(&simplex);
  simplex.msg_lev = GLP_MSG_OFF;
  const int relaxed = glp_simplex(lp, &simplex);
  glp_iocp parm;
  glp_init_iocp(&parm);
  parm.msg_lev = GLP_MSG_OFF;
  parm.mir_cuts = GLP_ON;
  parm.tm_lim = kTimeLimitMs;
  parm.cb_func = Callback;
  parm.cb_info = &search;
  // When the relaxation fails or is not optimal, intopt is skipped and no integer solution exists,
  // so the start is returned with Solved.
  const int code = relaxed == 0 && glp_get_status(lp) == GLP_OPT ? glp_intopt(lp, &parm) : -1;
  const int status = glp_mip_status(lp);
  // A stop takes precedence over a time limit; either way an order found so far may still replace
  // the start below.
  if (search.stopped)
    result.status = LotProgrammeStatus::Stopped;
  else if (code == GLP_ETMLIM)
    result.status = LotProgrammeStatus::TimeLimit;
  if (status == GLP_OPT || status == GLP_FEAS) {
    std::vector<std::int64_t> found = ReadLots(lp, s);
    if (WithinBudget(p, found) && Deviation(p, found) < startDeviation) result.lots = found;
  }
  // The problem is deleted and GLPK's environment freed on every path after creation.
  glp_delete_prob(lp);
  glp_free_env();
  return result;
}

}  // namespace kelvora
