#pragma once

// The return of the minimum-variance portfolio, for a problem that sets no target return:
// E0 = m'V^-1 1 / 1'V^-1 1, the vertex of the frontier that the closed form then solves at.

#include <variant>

#include "calc/ClosedForm.h"
#include "platform/Extended.h"

namespace kelvora {

// Expects: storage of a complete load, not yet solved.
// Returns: E0, or ZeroPivot / Overflow when the elimination meets what the solve would. Solves
// V x = 1 by elimination without row exchanges, as the solve inverts V, in storage.covPrev and
// storage.weights, which the solve overwrites before it reads them; V and m stay untouched.
// Returns all equal give their common return exactly.
std::variant<Extended, ClosedFormStatus> MinimumVarianceReturn(const ClosedFormStorage& storage);

}  // namespace kelvora
