// The tangency portfolio and the portfolio at a target risk at N = 100 from the long-only
// corner list already computed (the segment search alone), and unconstrained from the
// closed form's basis; the corner walk itself is BM_LongOnlyFrontier's.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <random>
#include <vector>

#include "BenchSupport.h"
#include "calc/FrontierBasis.h"
#include "calc/LongOnlyBranch.h"
#include "calc/LongOnlyFrontier.h"
#include "calc/Tangency.h"
#include "calc/TargetRisk.h"

namespace kelvora {
namespace {

// A factor model, as in bench_long_only: Sigma = B B' + D, returns spread.
struct Problem {
  std::vector<Extended> mu;
  std::vector<Extended> sigma;
};

Problem MakeProblem(std::uint32_t n) {
  constexpr std::uint32_t kFactors = 5;
  std::mt19937_64 random(n);
  std::normal_distribution<double> normal;
  std::uniform_real_distribution<double> uniform(0.0, 1.0);
  std::vector<double> loadings(static_cast<std::size_t>(n) * kFactors);
  for (double& b : loadings) b = 0.1 * normal(random);
  Problem p{std::vector<Extended>(n), std::vector<Extended>(static_cast<std::size_t>(n) * n)};
  for (std::uint32_t i = 0; i < n; ++i) {
    p.mu[i] = 0.02L + 0.15L * static_cast<Extended>(uniform(random));
    for (std::uint32_t j = 0; j <= i; ++j) {
      Extended s = 0.0L;
      for (std::uint32_t f = 0; f < kFactors; ++f) {
        s += static_cast<Extended>(loadings[i * kFactors + f] * loadings[j * kFactors + f]);
      }
      p.sigma[i * n + j] = p.sigma[j * n + i] = s;
    }
    p.sigma[i * n + i] += 0.01L + 0.04L * static_cast<Extended>(uniform(random));
  }
  return p;
}

using bench::ThreadSeconds;

// state.range(1): 0 the tangency portfolio at r = 0.03, 1 the portfolio at a risk halfway
// along the branch.
void BM_LongOnlyRiskFree(benchmark::State& state) {
  const auto n = static_cast<std::uint32_t>(state.range(0));
  const bool tangency = state.range(1) == 0;
  const Problem problem = MakeProblem(n);
  TLongOnlySolver solver(n, problem.mu, problem.sigma);
  const EfficientBranch branch = LongOnlyEfficientBranch(solver.Solve(), n, problem.sigma);
  if (branch.corners.empty()) {
    state.SkipWithError("not solved");
    return;
  }
  const Extended risk = (branch.corners.front().risk + branch.corners.back().risk) / 2.0L;
  const std::atomic<bool> stop{false};
  for (auto _ : state) {
    const double start = ThreadSeconds();
    const RiskFreePortfolio answer =
        tangency ? TangencyOnBranch(branch, 0.03L, stop) : TargetRiskOnBranch(branch, risk, stop);
    const double end = ThreadSeconds();
    if (answer.status != RiskFreeStatus::Solved) state.SkipWithError("no answer");
    benchmark::DoNotOptimize(answer.risk);
    state.SetIterationTime(end - start);
  }
  state.counters["corners"] = static_cast<double>(branch.corners.size());
}

BENCHMARK(BM_LongOnlyRiskFree)
    ->Args({100, 0})
    ->Args({100, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// Unconstrained, from the basis a solve leaves (the solve itself is bench_solve's).
void BM_UnconstrainedRiskFree(benchmark::State& state) {
  const auto n = static_cast<std::uint32_t>(state.range(0));
  const bool tangency = state.range(1) == 0;
  const Problem problem = MakeProblem(n);
  const std::atomic<bool> stop{false};
  const FrontierBasis basis = SolveFrontierBasis(n, problem.mu, problem.sigma, stop);
  const Extended risk = 2.0L / std::sqrt(basis.sums.A);
  for (auto _ : state) {
    const double start = ThreadSeconds();
    const RiskFreePortfolio answer =
        tangency ? TangencyOfBasis(basis, 0.03L) : TargetRiskOfBasis(basis, risk);
    const double end = ThreadSeconds();
    if (answer.status != RiskFreeStatus::Solved) state.SkipWithError("no answer");
    benchmark::DoNotOptimize(answer.risk);
    state.SetIterationTime(end - start);
  }
}

BENCHMARK(BM_UnconstrainedRiskFree)
    ->Args({100, 0})
    ->Args({100, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kelvora

BENCHMARK_MAIN();
