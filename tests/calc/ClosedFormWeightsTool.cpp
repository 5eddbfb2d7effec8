// Test helper for the checks against a high-precision reference: reads problems from standard
// input and writes the closed form's answer to each, bit for bit, to standard output.
//
// Input, numbers separated by white space, read by strtold (so C99 hex floats carry the exact
// values), any number of problems:
//   N  E  mu(1) .. mu(N)  V(1,1) .. V(1,N) .. V(N,N)
// Output, one line a problem: the status number, "refined" or "-", "riskless" or "-", then
// the N weights and the risk as hex floats (empty when the status has no weights). Exit code 2
// for unreadable input.
//
// With the argument `fast`, each problem is solved by the factorisation in double precision
// with refinement, and by the elimination where that does not serve, as kelvora-solve does;
// the second field is then "fast", or "elimination:K" with K the factorisation's status.

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "calc/ClosedForm.h"
#include "calc/FastClosedForm.h"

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

// The factorisation's answer, else the elimination's; `method` says which.
kelvora::ClosedFormResult SolveFastFirst(const kelvora::ClosedFormStorage& s, Extended target,
                                         std::string& method) {
  const std::atomic<bool> noStop{false};
  kelvora::FastClosedFormResult fast = kelvora::SolveFastClosedForm(s, target, noStop);
  if (fast.status == kelvora::FastClosedFormStatus::Solved) {
    method = "fast";
    return std::move(fast.answer);
  }
  method = "elimination:" + std::to_string(static_cast<int>(fast.status));
  return kelvora::SolveClosedForm(s, target, noStop);
}

}  // namespace

int main(int argc, char** argv) {
  const bool fastFirst = argc > 1 && std::string(argv[1]) == "fast";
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
    std::string method = "-";
    const kelvora::ClosedFormResult r =
        fastFirst ? SolveFastFirst(s, target, method) : kelvora::SolveClosedForm(s, target, noStop);
    if (r.refined) method = fastFirst ? method + ",refined" : "refined";
    std::printf("%d %s %s", static_cast<int>(r.status), method.c_str(),
                r.riskless ? "riskless" : "-");
    for (const Extended w : r.weights) PrintHex(w);
    if (r.HasWeights()) PrintHex(r.risk);
    std::printf("\n");
  }
  return 0;
}
