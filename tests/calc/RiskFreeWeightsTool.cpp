// Test helper for the check against an independent solver: reads problems from standard input
// and writes the tangency portfolio or the portfolio at a target risk of each.
//
// Input, numbers separated by white space ('.' as the separator), any number of problems:
//   Q  L  N  X  mu(1) .. mu(N)  Sigma(1,1) .. Sigma(N,N)
// Q is 0 for the tangency portfolio at rate X, 1 for the portfolio at target risk X; L is 1
// for long-only, 0 for unconstrained. Output, one line a problem: "solved", the N weights, the
// return and the risk; or "refused", the status number and the limit. Exit code 2 for
// unreadable input.

#include <atomic>
#include <cstdint>
#include <iomanip>
#include <iostream>
#include <string>
#include <vector>

#include "calc/FrontierBasis.h"
#include "calc/LongOnlyBranch.h"
#include "calc/LongOnlyFrontier.h"
#include "calc/Tangency.h"
#include "calc/TargetRisk.h"
#include "platform/Exceptions.h"
#include "platform/FloatConvert.h"

namespace {

using kelvora::Extended;

bool ReadNumber(std::istream& in, Extended& value) {
  std::string token;
  if (!(in >> token)) return false;
  value = kelvora::StrToFloat(token, '.');
  return true;
}

kelvora::RiskFreePortfolio Answer(bool tangency, bool longOnly, std::uint32_t n,
                                  const std::vector<Extended>& mu,
                                  const std::vector<Extended>& sigma, Extended x) {
  const std::atomic<bool> stop{false};
  if (!longOnly) {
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
      Extended longOnly = 0;
      Extended count = 0;
      Extended x = 0;
      bool complete =
          ReadNumber(std::cin, longOnly) && ReadNumber(std::cin, count) && ReadNumber(std::cin, x);
      const auto n = static_cast<std::uint32_t>(count);
      std::vector<Extended> mu(n);
      std::vector<Extended> sigma(static_cast<std::size_t>(n) * n);
      for (Extended& m : mu) complete = complete && ReadNumber(std::cin, m);
      for (Extended& s : sigma) complete = complete && ReadNumber(std::cin, s);
      if (!complete) {
        std::cerr << "incomplete problem\n";
        return 2;
      }
      const kelvora::RiskFreePortfolio p = Answer(question == 0, longOnly != 0, n, mu, sigma, x);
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
