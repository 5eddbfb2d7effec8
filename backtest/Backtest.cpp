/*
 * Replays the backtest: RunBacktest checks the options, lists the decision points, and at each one
 * estimates the window with EstimateWindow and asks DecideRules for every rule at once. Each rule
 * keeps a Book across decisions; a solved rule trades into its new weights, paying costs, while a
 * refused one keeps its drifted holdings. The book then grows through every return of the holding
 * period, adding one value per return to the rule's run. `stop` is checked before each decision,
 * and a Stopped answer from a solver also ends the run with no runs.
 */
#include "backtest/Backtest.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

#include "estimate/LedoitWolf.h"
#include "estimate/SampleMoments.h"

namespace kelvora {

namespace {

// Marks a risk that cannot be measured: no estimate at the decision, or fewer than two held
// returns.
constexpr Extended kNaN = std::numeric_limits<Extended>::quiet_NaN();

bool AllFinite(const SeriesMatrix& matrix) {
  return std::all_of(matrix.values.begin(), matrix.values.end(),
                     [](Extended v) { return std::isfinite(v); });
}

BacktestStatus CheckOptions(const BacktestInput& input, const BacktestOptions& options) {
  // A set drops repeats, so a size smaller than the list means some rule was given twice.
  const std::set<BacktestRule> distinct(options.rules.begin(), options.rules.end());
  const bool finite = std::isfinite(options.target) && std::isfinite(options.riskFree) &&
                      std::isfinite(options.costBasisPoints) && AllFinite(input.estimation) &&
                      AllFinite(input.growth);
  // The negated comparison also refuses a NaN cost.
  if (options.every < 1 || options.rules.empty() || distinct.size() != options.rules.size() ||
      !(options.costBasisPoints >= 0) || !finite || options.periodsPerYear < 1) {
    return BacktestStatus::BadOption;
  }
  const std::size_t n = input.estimation.columns;
  // Without shrinkage, the sample covariance of W returns has rank at most W - 1, so W must exceed
  // N: with N = 3, W = 3 is refused and W = 4 is accepted.
  if (options.window < 2 || (!options.shrink && options.window <= n)) {
    return BacktestStatus::WindowTooShort;
  }
  // Each decision needs at least one return after it, so W >= T leaves no decision points.
  if (options.window >= input.estimation.rows) return BacktestStatus::HistoryTooShort;
  return BacktestStatus::Solved;
}

// What one rule holds between decisions: its holdings in value, summing to its value.
struct Book {
  bool invested = false;
  Extended value = 1.0L;
  std::vector<Extended> holdings;
};

// Turnover is the traded value over the value before the trade. Example: value 1, holdings [0.5,
// 0.5], new weights [0.6, 0.4], 10 bp: traded 0.2, turnover 0.2, cost 0.0002, value 0.9998,
// holdings [0.59988, 0.39992]. The first trade is free and reports turnover 0.
Extended Trade(Book& book, const std::vector<Extended>& weights, Extended costRate) {
  Extended turnover = 0.0L;
  if (book.invested) {
    Extended traded = 0.0L;
    for (std::size_t i = 0; i < weights.size(); ++i) {
      traded += std::abs(weights[i] * book.value - book.holdings[i]);
    }
    turnover = traded / book.value;
    book.value -= costRate * traded;
  }
  // Sizes the holdings on the first trade, when they are still empty.
  book.holdings.resize(weights.size());
  for (std::size_t i = 0; i < weights.size(); ++i) book.holdings[i] = weights[i] * book.value;
  book.invested = true;
  return turnover;
}

// Grows the holdings by one period's returns; returns the portfolio's return before costs.
Extended Grow(Book& book, const Extended* growth) {
  // In cash the value stays the same and the return is 0.
  if (!book.invested) return 0.0L;
  const Extended before = book.value;
  Extended after = 0.0L;
  for (std::size_t i = 0; i < book.holdings.size(); ++i) {
    book.holdings[i] *= 1.0L + growth[i];
    after += book.holdings[i];
  }
  book.value = after;
  // Example: holdings [0.6, 0.4] and returns [0.1, -0.05] give 0.66 + 0.38 = 1.04, a return of
  // 0.04.
  return after / before - 1.0L;
}

Extended AnnualisedDeviation(const std::vector<Extended>& returns, int periodsPerYear) {
  if (returns.size() < 2) return kNaN;
  Extended mean = 0.0L;
  for (const Extended r : returns) mean += r;
  mean /= static_cast<Extended>(returns.size());
  Extended sum = 0.0L;
  for (const Extended r : returns) sum += (r - mean) * (r - mean);
  // Divisor n - 1; multiplying the variance by P inside the root scales the deviation by sqrt(P).
  return std::sqrt(sum / static_cast<Extended>(returns.size() - 1) *
                   static_cast<Extended>(periodsPerYear));
}

// The drifted weights of a rule held over; none in cash.
std::vector<Extended> HeldWeights(const Book& book) {
  std::vector<Extended> weights(book.holdings.size());
  // The value is always the sum of the holdings after Trade or Grow, so these weights sum to one;
  // an uninvested book gives an empty vector, meaning cash.
  for (std::size_t i = 0; i < weights.size(); ++i) weights[i] = book.holdings[i] / book.value;
  return weights;
}

Extended ExAnteRisk(const WindowEstimate& estimate, const std::vector<Extended>& weights) {
  if (weights.empty()) return 0.0L;
  // Clamping to 0 keeps a slightly negative variance from rounding out of the root.
  return std::sqrt(std::max(0.0L, WindowVariance(estimate, weights)));
}

}  // namespace

std::vector<std::size_t> DecisionPoints(std::size_t periods, const BacktestOptions& options) {
  std::vector<std::size_t> points;
  // Example: T = 10, W = 4, K = 3 gives decisions 4 and 7; 10 is left out because it has no return
  // after it.
  for (std::size_t d = options.window; d < periods; d += options.every) points.push_back(d);
  return points;
}

WindowEstimate EstimateWindow(const SeriesMatrix& returns, std::size_t first, std::size_t last,
                              bool shrink, int periodsPerYear) {
  const std::size_t n = returns.columns;
  // Rows first .. last are 1-based and inclusive, so the copy starts at element (first - 1) x n
  // and ends before last x n.
  SeriesMatrix window(last - first + 1, n);
  std::copy(returns.values.begin() + static_cast<std::ptrdiff_t>((first - 1) * n),
            returns.values.begin() + static_cast<std::ptrdiff_t>(last * n), window.values.begin());
  SampleMoments moments = ComputeSampleMoments(window);
  for (std::size_t s = 0; s < n; ++s) {
    // A security with zero, or NaN, variance in the window gives an empty estimate (count 0),
    // which the caller treats as unsolvable.
    if (!(moments.covariance(s, s) > 0)) return {};
  }
  SeriesMatrix covariance = shrink ? ShrinkToConstantCorrelation(window, moments).covariance
                                   : std::move(moments.covariance);
  const auto annual = static_cast<Extended>(periodsPerYear);
  WindowEstimate estimate;
  estimate.count = static_cast<std::uint32_t>(n);
  estimate.returns.resize(n);
  // Annualises by multiplying the means and the covariance by P.
  for (std::size_t k = 0; k < n; ++k) estimate.returns[k] = moments.mean[k] * annual;
  estimate.covariance = std::move(covariance.values);
  for (Extended& value : estimate.covariance) value *= annual;
  return estimate;
}

BacktestResult RunBacktest(const BacktestInput& input, const BacktestOptions& options,
                           const std::atomic<bool>& stop, const BacktestProgress& progress) {
  BacktestResult result;
  result.status = CheckOptions(input, options);
  if (result.status != BacktestStatus::Solved) return result;

  const std::size_t periods = input.growth.rows;
  const std::vector<std::size_t> decisions = DecisionPoints(periods, options);
  // Basis points to a fraction: 10 bp becomes 0.001.
  const Extended costRate = options.costBasisPoints / 10000.0L;
  std::vector<Book> books(options.rules.size());
  std::vector<RuleRun> runs(options.rules.size());
  for (std::size_t r = 0; r < runs.size(); ++r) {
    runs[r].rule = options.rules[r];
    // One value at decision W, then one after each of the T - W later returns.
    runs[r].values.reserve(periods - options.window + 1);
    runs[r].values.push_back(1.0L);
  }
  // Reused for each rule; cleared before each holding period.
  std::vector<Extended> held;  // the gross returns of the period being held
  for (std::size_t k = 0; k < decisions.size(); ++k) {
    if (stop.load()) return {BacktestStatus::Stopped, {}};
    const std::size_t d = decisions[k];
    // A rule holds until the next decision, inclusive; the last decision holds through return T.
    const std::size_t last = k + 1 < decisions.size() ? decisions[k + 1] : periods;
    const std::size_t first = options.expanding ? 1 : d - options.window + 1;
    const WindowEstimate estimate =
        EstimateWindow(input.estimation, first, d, options.shrink, options.periodsPerYear);
    std::vector<RuleDecision> chosen;
    if (estimate.count > 0) {
      chosen = DecideRules(options.rules, estimate, options.target, options.riskFree, stop);
    } else {
      // With no estimate every rule is held over at this decision.
      chosen.assign(options.rules.size(), {DecisionStatus::Unsolvable, {}});
    }
    for (std::size_t r = 0; r < runs.size(); ++r) {
      if (chosen[r].status == DecisionStatus::Stopped) return {BacktestStatus::Stopped, {}};
      Book& book = books[r];
      HoldingPeriod period;
      period.decision = d;
      period.first = d + 1;
      period.last = last;
      period.status = chosen[r].status;
      if (chosen[r].status == DecisionStatus::Solved) {
        period.turnover = Trade(book, chosen[r].weights, costRate);
        // The cost of the trade lowers the value of the decision's own date.
        runs[r].values.back() = book.value;
        period.weights = std::move(chosen[r].weights);
      } else {
        period.weights = HeldWeights(book);
      }
      // Cash gives 0 through ExAnteRisk. Without an estimate the risk is NaN.
      period.exAnteRisk = estimate.count > 0 ? ExAnteRisk(estimate, period.weights) : kNaN;
      held.clear();
      for (std::size_t t = d + 1; t <= last; ++t) {
        // Growth row t - 1 (from 0) is return t (from 1).
        held.push_back(Grow(book, input.growth.Row(t - 1)));
        runs[r].values.push_back(book.value);
      }
      period.realisedRisk = AnnualisedDeviation(held, options.periodsPerYear);
      runs[r].periods.push_back(period);
    }
    if (progress) progress(k + 1, decisions.size());
  }
  result.runs = std::move(runs);
  return result;
}

}  // namespace kelvora
