// Test helper for the check against an independent solver: reads problems with weight limits
// from standard input and writes the constrained answer and corners of each.
//
// Input, numbers separated by white space ('.' as the separator, `-` for an absent limit):
//   N  E  mu(1) .. mu(N)  Sigma(1,1) .. Sigma(N,N)  lower(1) .. lower(N)  upper(1) .. upper(N)
//   G  then G groups: lower upper K member(1) .. member(K)   (members from 1)
// Output for each problem: "solved" with the N weights and the risk, or "refused" and the
// status number; then "corners K" and K lines "ret w(1) .. w(N)" (K = 0 when refused), and
// "range min max". Exit code 2 for unreadable input.

#include <atomic>
#include <cstdint>
#include <iomanip>
#include <iostream>
#include <limits>
#include <string>
#include <vector>

#include "calc/ConstrainedFrontier.h"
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

}  // namespace

int main() {
  constexpr Extended kInf = std::numeric_limits<Extended>::infinity();
  const std::atomic<bool> noStop{false};
  std::cout << std::setprecision(21);
  try {
    Extended count = 0;
    while (ReadNumber(std::cin, count)) {
      const auto n = static_cast<std::uint32_t>(count);
      Extended target = 0;
      std::vector<Extended> mu(n);
      std::vector<Extended> sigma(static_cast<std::size_t>(n) * n);
      kelvora::WeightLimits limits;
      limits.lower.resize(n);
      limits.upper.resize(n);
      bool complete = ReadNumber(std::cin, target);
      for (Extended& m : mu) complete = complete && ReadNumber(std::cin, m);
      for (Extended& s : sigma) complete = complete && ReadNumber(std::cin, s);
      for (Extended& l : limits.lower) complete = complete && ReadNumber(std::cin, l, -kInf);
      for (Extended& u : limits.upper) complete = complete && ReadNumber(std::cin, u, kInf);
      Extended groups = 0;
      complete = complete && ReadNumber(std::cin, groups);
      for (int g = 0; complete && g < static_cast<int>(groups); ++g) {
        kelvora::WeightGroup& group = limits.groups.emplace_back();
        Extended members = 0;
        complete = ReadNumber(std::cin, group.lower, -kInf) &&
                   ReadNumber(std::cin, group.upper, kInf) && ReadNumber(std::cin, members);
        for (int k = 0; complete && k < static_cast<int>(members); ++k) {
          Extended member = 0;
          complete = ReadNumber(std::cin, member);
          group.members.push_back(static_cast<std::uint32_t>(member) - 1);
        }
      }
      if (!complete) {
        std::cerr << "incomplete problem\n";
        return 2;
      }
      kelvora::ConstrainedSolver solver(n, std::move(mu), std::move(sigma), std::move(limits));
      const kelvora::ConstrainedFrontier& frontier = solver.Solve(noStop);
      const kelvora::ConstrainedPortfolio p = solver.PortfolioAt(target);
      if (p.status != kelvora::ConstrainedStatus::Solved) {
        std::cout << "refused " << static_cast<int>(p.status) << '\n';
      } else {
        std::cout << "solved";
        for (const Extended w : p.weights) std::cout << ' ' << w;
        std::cout << ' ' << p.risk << '\n';
      }
      std::cout << "corners " << frontier.byReturn.size() << '\n';
      for (const kelvora::ConstrainedCorner& corner : frontier.byReturn) {
        std::cout << corner.ret;
        for (const Extended w : corner.weights) std::cout << ' ' << w;
        std::cout << '\n';
      }
      std::cout << "range " << frontier.minReturn << ' ' << frontier.maxReturn << '\n';
    }
  } catch (const kelvora::EConvertError& error) {
    std::cerr << error.what() << '\n';
    return 2;
  }
  return 0;
}
