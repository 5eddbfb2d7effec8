#pragma once

// kelvora-solve --allocate BUDGET: the answer of whichever mode was asked, made into an order
// in whole lots with the problem's prices and lot sizes (lot 1 where none is given).
//   text  "k<TAB>lots<TAB>amount<TAB>weight" per security, then "cash<TAB>amount"
//   tsv   a header "security<TAB>name<TAB>lots<TAB>amount<TAB>weight", a line per security,
//         then "cash<TAB><TAB><TAB>amount<TAB>share of the budget"
//   json  {"order": [{"security", "name", "lots", "amount", "weight"}, ...], "cash", "deviation",
//         "trackingRisk", "proven"}
// A report line on standard error tells what was spent, the cash left, the deviation from
// the target amounts and the tracking risk. Short weights are sold in whole lots at the
// price (negative lots and amounts); their proceeds pay for the rest.

#include <ostream>
#include <string>

#include "cli/ResultOutput.h"
#include "platform/Extended.h"
#include "problem/Problem.h"
#include "problem/ProblemTextFile.h"

namespace kelvora {

// What the order is made of, read before the answer is solved (the solve may consume the
// problem). Fails: TAllocationError for a missing price row or a text that is not a number.
struct AllocationInput {
  std::vector<std::string> names;
  std::vector<Extended> prices;
  std::vector<Extended> lots;
  std::vector<Extended> cov;  // row-major, for the tracking risk
};

// A refusal of the order, in the command's words; the exit code is 2 (bad input).
struct TAllocationError {
  std::string message;
};

AllocationInput ReadAllocationInput(const Problem& problem, const ProblemTextLines& lines,
                                    char separator);

// `answerTsv` is the answer as --output tsv prints it (its raw weights are read back exactly).
// Returns the exit code: 0 with the order on `out`; throws TAllocationError when refused.
int WriteAllocation(const std::string& answerTsv, const AllocationInput& input, Extended budget,
                    ResultOutputFormat format, char separator, std::ostream& out,
                    std::ostream& err);

}  // namespace kelvora
