#pragma once

// Loads a problem's texts into the closed form's working storage, in the problem's reading
// order (ReadNumbersInOrder), reading numbers with the given separator. Each text is released
// once read, so that a large problem does not hold its texts and its numbers at once.

#include <optional>

#include "calc/ClosedForm.h"
#include "problem/Problem.h"
#include "problem/ProblemValues.h"

namespace kelvora {

// Expects: storage for problem.count securities. Returns nothing on success, else the first
// unreadable text. The problem's return and grid texts are emptied as they are read; with
// `release` false they are kept (the findings may quote them).
std::optional<ProblemCell> LoadClosedForm(Problem& problem, char separator,
                                          ClosedFormStorage storage, bool release = true);

}  // namespace kelvora
