#include <gtest/gtest.h>

#include "problem/ProblemExtrasForCount.h"

namespace kelvora {
namespace {

ProblemLimits ThreeSecurities() {
  ProblemLimits limits;
  limits.lower = {"0", "", "0,1"};
  limits.upper = {"0,5", "0,5", ""};
  limits.groups = {{"Акции", "", "0,6", {1, 3}}, {"Облигации", "0,1", "", {3}}};
  return limits;
}

// The window's tables grow and shrink under a problem's limits: texts follow the count, a
// dropped security leaves its groups, and a group without members goes.
TEST(ProblemExtrasForCount, LimitsFollowTheCount) {
  const ProblemLimits grown = LimitsForCount(ThreeSecurities(), 4);
  EXPECT_EQ(grown.lower, (std::vector<std::string>{"0", "", "0,1", ""}));
  EXPECT_EQ(grown.upper, (std::vector<std::string>{"0,5", "0,5", "", ""}));
  EXPECT_EQ(grown.groups, ThreeSecurities().groups);

  const ProblemLimits shrunk = LimitsForCount(ThreeSecurities(), 2);
  EXPECT_EQ(shrunk.lower, (std::vector<std::string>{"0", ""}));
  ASSERT_EQ(shrunk.groups.size(), 1u);
  EXPECT_EQ(shrunk.groups[0].name, "Акции");
  EXPECT_EQ(shrunk.groups[0].members, (std::vector<int>{1}));

  EXPECT_TRUE(LimitsForCount(ProblemLimits{}, 5).Empty());
}

TEST(ProblemExtrasForCount, OrderFollowsTheCountAndNoneStaysNone) {
  ProblemOrder order;
  order.prices = {"271,9", "6850"};
  const ProblemOrder grown = OrderForCount(order, 3);
  EXPECT_EQ(grown.prices, (std::vector<std::string>{"271,9", "6850", ""}));
  EXPECT_TRUE(grown.lots.empty());
  EXPECT_EQ(OrderForCount(order, 1).prices, (std::vector<std::string>{"271,9"}));
  EXPECT_TRUE(OrderForCount(ProblemOrder{}, 4).Empty());
}

}  // namespace
}  // namespace kelvora
