// Test helper for the check against numpy: reads portfolios from standard input and writes the
// risk contributions of each to standard output.
//
// Input, numbers separated by white space ('.' as the separator), any number of portfolios:
//   N  w(1) .. w(N)  V(1,1) .. V(1,N) .. V(N,N)
// Output, one line a portfolio: "solved", the N marginal risks, the N contributions, the N
// shares of the variance, the risk, the diversification ratio and the effective number of
// securities ("nan" for the last two unless every weight is non-negative); or "refused" and
// the status number. Exit code 2 for unreadable input.

#include <atomic>
#include <cstdint>
#include <iomanip>
#include <iostream>
#include <string>
#include <vector>

#include "calc/RiskContributions.h"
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

void WriteAll(const std::vector<Extended>& values) {
  for (const Extended v : values) std::cout << ' ' << v;
}

}  // namespace

int main() {
  std::cout << std::setprecision(21);
  const std::atomic<bool> stop{false};
  try {
    Extended count = 0;
    while (ReadNumber(std::cin, count)) {
      const auto n = static_cast<std::uint32_t>(count);
      std::vector<Extended> w(n);
      std::vector<Extended> cov(static_cast<std::size_t>(n) * n);
      bool complete = true;
      for (Extended& x : w) complete = complete && ReadNumber(std::cin, x);
      for (Extended& x : cov) complete = complete && ReadNumber(std::cin, x);
      if (!complete) {
        std::cerr << "incomplete portfolio\n";
        return 2;
      }
      const kelvora::RiskContributions r =
          kelvora::ComputeRiskContributions(w, kelvora::RowMajorCovariance(cov, n), stop);
      if (r.status != kelvora::RiskContributionsStatus::Solved) {
        std::cout << "refused " << static_cast<int>(r.status) << '\n';
        continue;
      }
      std::cout << "solved";
      WriteAll(r.marginal);
      WriteAll(r.contribution);
      WriteAll(r.varianceShare);
      std::cout << ' ' << r.risk << ' ' << r.diversificationRatio << ' ' << r.effectiveCount
                << '\n';
    }
  } catch (const kelvora::EConvertError& error) {
    std::cerr << error.what() << '\n';
    return 2;
  }
  return 0;
}
