#pragma once

// Loads a problem's texts into the closed form's working storage, in the calculator's order
// (for each security i: its return, then grid column i + 1 from row 1 down), reading numbers
// with the given separator. Each text is released once read, so that a large problem does
// not hold its texts and its numbers at once.

#include <optional>

#include "calc/ClosedForm.h"
#include "problem/Problem.h"
#include "problem/ProblemValues.h"

namespace kelvora {

struct ClosedFormLoadFailure {
  // The load's counters at the failure, as the calculator's message numbers them.
  std::uint32_t i = 0;
  std::uint32_t j = 0;
  ProblemCell cell;
};

// Expects: buffers for problem.count securities. Returns nothing on success, else the first
// unreadable text. The problem's return and grid texts are emptied as they are read.
std::optional<ClosedFormLoadFailure> LoadClosedForm(Problem& problem, char separator,
                                                    ClosedFormStorage storage);

}  // namespace kelvora
