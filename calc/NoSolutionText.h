#pragma once

// Why a run ended without a result, in the window's words, from the solver's status.

#include <string>

#include "calc/ClosedForm.h"
#include "platform/Extended.h"

namespace kelvora {

// Expects: the result of a solve with the target it was given.
// Returns: the Russian message for ZeroPivot, Overflow, DegenerateReturns and NearlySingular
// (naming the nearly dependent securities when the solve found them), numbers written
// as results are (the locale's separator read at this call, or the given one); an empty text
// for a status that has a result, and for Stopped, which asks for no message.
std::string NoSolutionText(const ClosedFormResult& result, Extended targetReturn);
std::string NoSolutionText(const ClosedFormResult& result, Extended targetReturn, char separator);

// The notes a result with weights may carry, empty when it carries none: the answer was
// refined (by how much the elimination had missed the budget and the target), and V admits a
// riskless portfolio (risk 0 where the variance came out negative within its rounding).
std::string RefinedNoteText(const ClosedFormResult& result, char separator);
std::string RisklessNoteText(const ClosedFormResult& result);

}  // namespace kelvora
