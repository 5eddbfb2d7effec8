// Test helper for the checks against a high-precision reference: reads problems from standard
// input and writes the closed form's answer to each, bit for bit, to standard output.
//
// Input, numbers separated by white space, read by strtold (so C99 hex floats carry the exact
// values), any number of problems:
//   N  E  mu(1) .. mu(N)  V(1,1) .. V(1,N) .. V(N,N)
// Output, one line a problem: the status number, "refined" or "-", "riskless" or "-", then
// the N weights and the risk as hex floats (empty when the status has no weights). Exit code 2
// for unreadable input.

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "calc/ClosedForm.h"

namespace {

using kelvora::Extended;

bool ReadNumber(std::istream& in, Extended& value) {
  std::string token;
  if (!(in >> token)) return false;
  char* end = nullptr;
  value = std::strtold(token.c_str(), &end);
  if (end == token.c_str() || *end != '\0') {
    std::cerr << "not a number: " << token << '\n';
    std::exit(2);
  }
  return true;
}

void PrintHex(Extended x) {
  std::printf(" %La", x);
}

}  // namespace

int main() {
  Extended count = 0;
  while (ReadNumber(std::cin, count)) {
    const auto n = static_cast<std::uint32_t>(count);
    kelvora::ClosedFormBuffers buffers(n);
    const kelvora::ClosedFormStorage s = buffers.Storage();
    Extended target = 0;
    bool complete = ReadNumber(std::cin, target);
    for (std::uint32_t i = 0; i < n; ++i) complete = complete && ReadNumber(std::cin, s.returns[i]);
    for (std::uint32_t i = 0; i < n; ++i) {
      for (std::uint32_t j = 0; j < n; ++j)
        complete = complete && ReadNumber(std::cin, s.cov[i][j]);
    }
    if (!complete) {
      std::cerr << "incomplete problem\n";
      return 2;
    }
    const std::atomic<bool> noStop{false};
    const kelvora::ClosedFormResult r = kelvora::SolveClosedForm(s, target, noStop);
    std::printf("%d %s %s", static_cast<int>(r.status), r.refined ? "refined" : "-",
                r.riskless ? "riskless" : "-");
    for (const Extended w : r.weights) PrintHex(w);
    if (r.HasWeights()) PrintHex(r.risk);
    std::printf("\n");
  }
  return 0;
}
