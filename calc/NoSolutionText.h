#pragma once

// Why a run ended without a result, in the window's words, from the solver's status.

#include <string>

#include "calc/ClosedForm.h"
#include "platform/Extended.h"

namespace kelvora {

// Expects: the result of a solve with the target it was given.
// Returns: the Russian message for ZeroPivot, Overflow and DegenerateReturns, numbers written
// as results are (the locale's separator read at this call, or the given one); an empty text
// for a status that has a result, and for Stopped, which asks for no message.
std::string NoSolutionText(const ClosedFormResult& result, Extended targetReturn);
std::string NoSolutionText(const ClosedFormResult& result, Extended targetReturn, char separator);

}  // namespace kelvora
