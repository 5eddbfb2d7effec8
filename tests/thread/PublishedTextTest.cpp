// The texts PublishResult writes into the weights list, through a whole run.
//
// With returns (1, 0) and the unit covariance matrix the closed form gives the weights
// (E, 1 - E) for the target return E, exactly wherever the arithmetic is exact; with the
// covariance diag(1, -1) and E = 0 it gives (-0, 1). So each row picks the weights it needs.

#include <cmath>
#include <limits>
#include <optional>

#include "CalculatorTestSupport.h"

namespace kelvora::testing {
namespace {

constexpr const char* kExclude = "Исключить";
// One unit in the last place of 1 in the 64-bit significand.
constexpr Extended kHair = 1.0L / 9223372036854775808.0L;

struct TTextCase {
  const char* name;
  double secondVariance;  // the covariance is diag(1, secondVariance)
  Extended target;
  std::optional<Extended> firstWeight;  // the exact first weight, where it matters
  const char* firstText;
  const char* secondText;
};

class PublishedTextTest : public CalculatorFixture,
                          public ::testing::WithParamInterface<TTextCase> {};

bool SameValue(Extended a, Extended b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  return a == b && std::signbit(a) == std::signbit(b);
}

TEST_P(PublishedTextTest, WritesEachWeightOrTheExclusionText) {
  const TTextCase& c = GetParam();
  SetProblem({{1, 0}, {0, c.secondVariance}}, {1, 0});
  Start(Create(c.target));
  ServeUntilFinished();
  ASSERT_EQ(log_.weightsAtResult.size(), 2u);
  if (c.firstWeight) {
    ASSERT_TRUE(SameValue(log_.weightsAtResult[0], *c.firstWeight)) << log_.weightsAtResult[0];
  }
  EXPECT_EQ(WeightText(1), c.firstText);
  EXPECT_EQ(WeightText(2), c.secondText);
}

const Extended kNaN = std::numeric_limits<Extended>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(
    Weights, PublishedTextTest,
    ::testing::Values(
        TTextCase{"quarter", 1, 0.25L, 0.25L, "0.25", "0.75"},
        TTextCase{"two_thirds_rounded_up", 1, 2.0L / 3.0L, std::nullopt, "0.6666666667",
                  "0.3333333333"},
        TTextCase{"small_in_scientific", 1, 0.00005L, std::nullopt, "5E-5", "0.99995"},
        TTextCase{"exact_zero_and_one", 1, 0.0L, 0.0L, "0", "1"},
        TTextCase{"exact_one_and_zero", 1, 1.0L, 1.0L, "1", "0"},
        // The first weight's 10-digit text would read 1; the second is a hair below 0.
        TTextCase{"hair_above_one_and_below_zero", 1, 1.0L + kHair, 1.0L + kHair, kExclude,
                  kExclude},
        TTextCase{"not_a_number", 1, kNaN, kNaN, kExclude, kExclude},
        TTextCase{"negative_zero", -1, 0.0L, -0.0L, "0", "1"}),
    [](const ::testing::TestParamInfo<TTextCase>& row) { return row.param.name; });

}  // namespace
}  // namespace kelvora::testing
