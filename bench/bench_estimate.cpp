// Import of ten years of daily prices (2520 dates) for 100 securities, from the text of the
// file to the problem's texts: CSV reading, dates, returns, moments, shrinkage, number texts.
// The goal is under 300 ms.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>

#include "BenchSupport.h"
#include "estimate/EstimateProblem.h"
#include "estimate/PriceHistory.h"
#include "estimate/ReturnSeries.h"
#include "estimate/SampleMoments.h"

namespace kelvora {
namespace {

constexpr int kDates = 2520;
constexpr int kSecurities = 100;

// A broker's export: ISO dates of weekdays, ';' between fields, prices with a decimal comma
// and two decimals, random walks with a common market factor.
std::string MakeHistory() {
  std::mt19937_64 random(11);
  std::normal_distribution<double> noise(0, 0.01);
  std::vector<double> prices(kSecurities, 100.0);
  std::string text = "Дата";
  for (int s = 1; s <= kSecurities; ++s) text += ";S" + std::to_string(s);
  text += "\r\n";
  std::chrono::sys_days day{std::chrono::year{2014} / 1 / 1};
  for (int t = 0; t < kDates; ++t) {
    while (std::chrono::weekday{day}.iso_encoding() > 5) day += std::chrono::days{1};
    const std::chrono::year_month_day ymd{day};
    day += std::chrono::days{1};
    char date[32];
    std::snprintf(date, sizeof date, "%04d-%02u-%02u", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()));
    text += date;
    const double market = noise(random);
    for (double& price : prices) {
      price *= std::exp(market + noise(random));
      char field[32];
      std::snprintf(field, sizeof field, ";%.2f", price);
      for (char* c = field; *c; ++c) {
        if (*c == '.') *c = ',';
      }
      text += field;
    }
    text += "\r\n";
  }
  return text;
}

using bench::ThreadSeconds;

void ImportHistory(benchmark::State& state, bool shrink) {
  const std::string text = MakeHistory();
  EstimateOptions options;
  options.shrink = shrink;
  options.separator = ',';
  for (auto _ : state) {
    const double start = ThreadSeconds();
    const EstimateResult result = EstimateProblem(text, options);
    state.SetIterationTime(ThreadSeconds() - start);
    if (result.status != EstimateStatus::Estimated || result.problem.count != kSecurities ||
        result.report.periodsPerYear != 252) {
      state.SkipWithError(result.message.c_str());
      break;
    }
    benchmark::DoNotOptimize(result.problem.covGrid.data());
  }
  state.counters["bytes"] = static_cast<double>(text.size());
}

void BM_ImportDailyPrices(benchmark::State& state) {
  ImportHistory(state, false);
}
void BM_ImportDailyPricesShrunk(benchmark::State& state) {
  ImportHistory(state, true);
}
BENCHMARK(BM_ImportDailyPrices)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_ImportDailyPricesShrunk)->Unit(benchmark::kMillisecond)->UseManualTime();

// The parts that a numeric library's load and covariance also do, each alone: the text read
// into prices, and the returns with their means and covariance. What the whole import adds
// beyond their sum is the problem's text.
void BM_ReadDailyPrices(benchmark::State& state) {
  const std::string text = MakeHistory();
  for (auto _ : state) {
    const double start = ThreadSeconds();
    const PriceHistory history = ReadPriceHistory(text);
    state.SetIterationTime(ThreadSeconds() - start);
    benchmark::DoNotOptimize(history.values.values.data());
  }
}

void BM_DailyMoments(benchmark::State& state) {
  const PriceHistory history = ReadPriceHistory(MakeHistory());
  for (auto _ : state) {
    const double start = ThreadSeconds();
    const ReturnSeries series = ComputeReturns(history, ValueKind::Prices, ReturnKind::Simple);
    const SampleMoments moments = ComputeSampleMoments(series.returns);
    state.SetIterationTime(ThreadSeconds() - start);
    benchmark::DoNotOptimize(moments.covariance.values.data());
  }
}
BENCHMARK(BM_ReadDailyPrices)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_DailyMoments)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace
}  // namespace kelvora

BENCHMARK_MAIN();
