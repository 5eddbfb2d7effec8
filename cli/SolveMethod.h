#pragma once

// How kelvora-solve solves the unconstrained problem: the elimination, bit for bit as the
// window computes it, or a factorisation in double precision refined in extended precision
// (SolveFastClosedForm), which is many times faster on a large problem. The window's range
// keeps the elimination unless the factorisation is asked for.

#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include "calc/ClosedForm.h"
#include "calc/FastClosedForm.h"
#include "problem/Problem.h"

namespace kelvora {

enum class SolveMethod { Automatic, Design, Fast };

// Above this count of securities (the window's largest) Automatic takes the factorisation.
inline constexpr auto kFastAbove = static_cast<std::uint32_t>(kMaxWindowSecurities);

// `--method` value: "design" or "fast"; nothing for any other text.
std::optional<SolveMethod> SolveMethodNamed(const std::string& name);

// Whether a solve of `count` securities tries the factorisation first.
bool SolvesFast(SolveMethod method, std::uint32_t count);

// What the load allocates for that solve: the factorisation needs V and m alone.
ClosedFormSpace SpaceFor(SolveMethod method, std::uint32_t count);

// Why the factorisation gave way to the elimination, as the command says it on standard error:
// V not positive definite or singular in double precision, or a refinement that did not
// converge. Empty for the cases that are the elimination's own (differing cells, equal
// returns, numbers that are not finite).
std::string FallbackText(const FastClosedFormResult& fast, char separator);

// Expects: buffers of a complete load (ValuesOnly is enough for the factorisation).
// Returns: the answer of the factorisation where SolvesFast and it serves; else the result of
// `eliminate` on the buffers' storage (the elimination's space added first), after the line
// of FallbackText on `err` where it has one. Fails: std::bad_alloc, or what
// `eliminate` throws.
ClosedFormResult SolveByMethod(
    ClosedFormBuffers& buffers, Extended targetReturn, SolveMethod method, char separator,
    const std::function<ClosedFormResult(const ClosedFormStorage&)>& eliminate, std::ostream& err);

}  // namespace kelvora
