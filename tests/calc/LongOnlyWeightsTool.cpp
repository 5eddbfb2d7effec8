// Test helper for the check against an independent solver: reads problems from standard input
// and writes the long-only weights of each to standard output.
//
// Input, numbers separated by white space ('.' as the separator), any number of problems:
//   N  E  mu(1) .. mu(N)  Sigma(1,1) .. Sigma(1,N) .. Sigma(N,N)
// Output, one line a problem: "solved" and the N weights then the risk, or "refused", the
// status number and the message. Exit code 2 for unreadable input.

#include <atomic>
#include <cstdint>
#include <iomanip>
#include <iostream>
#include <string>
#include <vector>

#include "calc/LongOnlyFrontier.h"
#include "calc/LongOnlyText.h"
#include "platform/Exceptions.h"
#include "platform/FloatConvert.h"

namespace {

const std::atomic<bool> kNoStop{false};

using kelvora::Extended;

bool ReadNumber(std::istream& in, Extended& value) {
  std::string token;
  if (!(in >> token)) return false;
  value = kelvora::StrToFloat(token, '.');
  return true;
}

}  // namespace

int main() {
  std::cout << std::setprecision(21);
  try {
    Extended count = 0;
    while (ReadNumber(std::cin, count)) {
      const auto n = static_cast<std::uint32_t>(count);
      Extended target = 0;
      std::vector<Extended> mu(n);
      std::vector<Extended> sigma(static_cast<std::size_t>(n) * n);
      bool complete = ReadNumber(std::cin, target);
      for (Extended& m : mu) complete = complete && ReadNumber(std::cin, m);
      for (Extended& s : sigma) complete = complete && ReadNumber(std::cin, s);
      if (!complete) {
        std::cerr << "incomplete problem\n";
        return 2;
      }
      const kelvora::LongOnlyPortfolio p =
          kelvora::SolveLongOnly(n, std::move(mu), std::move(sigma), target, kNoStop);
      if (p.status != kelvora::LongOnlyStatus::Solved) {
        std::cout << "refused " << static_cast<int>(p.status) << ' ' << kelvora::LongOnlyMessage(p)
                  << '\n';
        continue;
      }
      std::cout << "solved";
      for (const Extended w : p.weights) std::cout << ' ' << w;
      std::cout << ' ' << p.risk << '\n';
    }
  } catch (const kelvora::EConvertError& error) {
    std::cerr << error.what() << '\n';
    return 2;
  }
  return 0;
}
