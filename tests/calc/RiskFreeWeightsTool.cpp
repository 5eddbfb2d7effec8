// Test helper for the check against an independent solver: reads problems from standard input
// and writes the tangency portfolio or the portfolio at a target risk of each.
//
// Input, numbers separated by white space ('.' as the separator), any number of problems:
//   Q  L  N  X  mu(1) .. mu(N)  Sigma(1,1) .. Sigma(N,N)
// Q is 0 for the tangency portfolio at rate X, 1 for the portfolio at target risk X; L is 1
// for long-only, 0 for unconstrained, 2 for weight limits, which follow Sigma (`-` for an
// absent limit):
//   lower(1) .. lower(N)  upper(1) .. upper(N)  G  then G groups: lower upper K member(1) ..
// (members from 1). Output, one line a problem: "solved", the N weights, the
// return and the risk; or "refused", the status number and the limit. Exit code 2 for
// unreadable input.

#include <atomic>
#include <cstdint>
#include <iomanip>
#include <iostream>
#include <limits>
#include <string>
#include <vector>

#include "calc/ConstrainedBranch.h"
#include "calc/ConstrainedFrontier.h"
#include "calc/FrontierBasis.h"
#include "calc/LongOnlyBranch.h"
#include "calc/LongOnlyFrontier.h"
#include "calc/Tangency.h"
#include "calc/TargetRisk.h"
#include "platform/Exceptions.h"
#include "platform/FloatConvert.h"

namespace {

using kelvora::Extended;

bool ReadNumber(std::istream& in, Extended& value, Extended absent = 0) {
  std::string token;
  if (!(in >> token)) return false;
  value = token == "-" ? absent : kelvora::StrToFloat(token, '.');
  return true;
}

bool ReadLimits(std::istream& in, std::uint32_t n, kelvora::WeightLimits& limits) {
  constexpr Extended kInf = std::numeric_limits<Extended>::infinity();
  limits.lower.resize(n);
  limits.upper.resize(n);
  bool complete = true;
  for (Extended& l : limits.lower) complete = complete && ReadNumber(in, l, -kInf);
  for (Extended& u : limits.upper) complete = complete && ReadNumber(in, u, kInf);
  Extended groups = 0;
  complete = complete && ReadNumber(in, groups);
  for (int g = 0; complete && g < static_cast<int>(groups); ++g) {
    kelvora::WeightGroup& group = limits.groups.emplace_back();
    Extended members = 0;
    complete = ReadNumber(in, group.lower, -kInf) && ReadNumber(in, group.upper, kInf) &&
               ReadNumber(in, members);
    for (int k = 0; complete && k < static_cast<int>(members); ++k) {
      Extended member = 0;
      complete = ReadNumber(in, member);
      group.members.push_back(static_cast<std::uint32_t>(member) - 1);
    }
  }
  return complete;
}

kelvora::RiskFreePortfolio Answer(bool tangency, int kind, std::uint32_t n,
                                  const std::vector<Extended>& mu,
                                  const std::vector<Extended>& sigma,
                                  const kelvora::WeightLimits& limits, Extended x) {
  const std::atomic<bool> stop{false};
  if (kind == 2) {
    kelvora::ConstrainedSolver solver(n, mu, sigma, limits);
    const kelvora::EfficientBranch branch =
        kelvora::ConstrainedEfficientBranch(solver.Solve(stop), n, sigma);
    return tangency ? kelvora::TangencyOnBranch(branch, x, stop)
                    : kelvora::TargetRiskOnBranch(branch, x, stop);
  }
  if (kind == 0) {
    const kelvora::FrontierBasis basis = kelvora::SolveFrontierBasis(n, mu, sigma, stop);
    return tangency ? kelvora::TangencyOfBasis(basis, x) : kelvora::TargetRiskOfBasis(basis, x);
  }
  kelvora::LongOnlySolver solver(n, mu, sigma);
  const kelvora::EfficientBranch branch =
      kelvora::LongOnlyEfficientBranch(solver.Solve(std::atomic<bool>{false}), n, sigma);
  return tangency ? kelvora::TangencyOnBranch(branch, x, stop)
                  : kelvora::TargetRiskOnBranch(branch, x, stop);
}

}  // namespace

int main() {
  std::cout << std::setprecision(21);
  try {
    Extended question = 0;
    while (ReadNumber(std::cin, question)) {
      Extended kind = 0;
      Extended count = 0;
      Extended x = 0;
      bool complete =
          ReadNumber(std::cin, kind) && ReadNumber(std::cin, count) && ReadNumber(std::cin, x);
      const auto n = static_cast<std::uint32_t>(count);
      std::vector<Extended> mu(n);
      std::vector<Extended> sigma(static_cast<std::size_t>(n) * n);
      for (Extended& m : mu) complete = complete && ReadNumber(std::cin, m);
      for (Extended& s : sigma) complete = complete && ReadNumber(std::cin, s);
      kelvora::WeightLimits limits;
      if (kind == 2) complete = complete && ReadLimits(std::cin, n, limits);
      if (!complete) {
        std::cerr << "incomplete problem\n";
        return 2;
      }
      const kelvora::RiskFreePortfolio p =
          Answer(question == 0, static_cast<int>(kind), n, mu, sigma, limits, x);
      if (p.status != kelvora::RiskFreeStatus::Solved) {
        std::cout << "refused " << static_cast<int>(p.status) << ' ' << p.limit << '\n';
        continue;
      }
      std::cout << "solved";
      for (const Extended w : p.weights) std::cout << ' ' << w;
      std::cout << ' ' << p.ret << ' ' << p.risk << '\n';
    }
  } catch (const kelvora::EConvertError& error) {
    std::cerr << error.what() << '\n';
    return 2;
  }
  return 0;
}
