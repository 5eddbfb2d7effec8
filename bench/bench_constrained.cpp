// The whole constrained frontier, every corner of both branches: at N = 100 with bounds and
// ten overlapping groups (goal: under 30 ms), and at N = 1000 with bounds alone, every weight
// at most 5/N or at most 0.05 (goal: under 4 s, faster than the long-only frontier at
// N = 1000, bench_long_only).

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <random>
#include <vector>

#include "BenchSupport.h"
#include "calc/ConstrainedFrontier.h"

namespace kelvora {
namespace {

struct Problem {
  std::vector<Extended> mu;
  std::vector<Extended> sigma;
  WeightLimits limits;
};

// The factor model of bench_long_only, with limits a real mandate might set: every weight
// in [0, 5/N] (at most five times the equal weight) or in [0, cap] for a cap given, or a short
// of 1/N; and groups of about a tenth of the securities each, overlapping, each at most 1.5
// times its equal share.
Problem MakeProblem(std::uint32_t n, std::uint32_t groups, bool shorts, Extended cap) {
  constexpr std::uint32_t kFactors = 5;
  std::mt19937_64 random(n + groups);
  std::normal_distribution<double> normal;
  std::uniform_real_distribution<double> uniform(0.0, 1.0);
  std::vector<double> loadings(static_cast<std::size_t>(n) * kFactors);
  for (double& b : loadings) b = 0.1 * normal(random);
  Problem p{std::vector<Extended>(n), std::vector<Extended>(static_cast<std::size_t>(n) * n), {}};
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
  const Extended equal = 1.0L / n;
  p.limits.lower.assign(n, shorts ? -equal : 0.0L);
  p.limits.upper.assign(n, cap > 0.0L ? cap : 5 * equal);
  for (std::uint32_t g = 0; g < groups; ++g) {
    WeightGroup group;
    for (std::uint32_t i = 0; i < n; ++i) {
      if (uniform(random) < 0.1) group.members.push_back(i);
    }
    if (group.members.empty()) group.members.push_back(g);
    group.upper = 1.5L * equal * static_cast<Extended>(group.members.size());
    p.limits.groups.push_back(group);
  }
  return p;
}

using bench::ThreadSeconds;

void BM_ConstrainedFrontier(benchmark::State& state) {
  const auto n = static_cast<std::uint32_t>(state.range(0));
  const auto groups = static_cast<std::uint32_t>(state.range(1));
  // The fourth argument: the cap in hundredths, 0 for 5/N.
  const Problem problem =
      MakeProblem(n, groups, state.range(2) != 0, static_cast<Extended>(state.range(3)) / 100);
  std::size_t corners = 0;
  for (auto _ : state) {
    ConstrainedSolver solver(n, problem.mu, problem.sigma, problem.limits);
    const double start = ThreadSeconds();
    const ConstrainedFrontier& frontier = solver.Solve(std::atomic<bool>{false});
    const double end = ThreadSeconds();
    if (frontier.status != ConstrainedStatus::Solved) state.SkipWithError("not solved");
    corners = frontier.efficient.size() + frontier.inefficient.size();
    benchmark::DoNotOptimize(frontier.byReturn.back().risk);
    state.SetIterationTime(end - start);
  }
  state.counters["corners"] = static_cast<double>(corners);
}

BENCHMARK(BM_ConstrainedFrontier)
    ->Args({100, 10, 0, 0})
    ->Args({100, 10, 1, 0})
    ->Args({1000, 0, 0, 0})
    ->Args({1000, 0, 0, 5})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kelvora

BENCHMARK_MAIN();
