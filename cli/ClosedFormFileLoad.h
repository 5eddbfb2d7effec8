#pragma once

// Loads a problem file straight into the closed form's working storage while reading it, so
// that the texts of the grid never exist all at once: the peak is the solver's storage plus
// one line.

#include <cstdint>
#include <functional>
#include <istream>
#include <memory>
#include <optional>
#include <string>

#include "calc/ClosedForm.h"
#include "problem/ProblemValues.h"

namespace kelvora {

// The first unreadable text in the problem's reading order (ReadBefore), with where it stood
// in the file.
struct ClosedFormFileFailure {
  ProblemCell cell;
  std::int64_t line = 0;
  // Counted from 1 along the line.
  int field = 0;
};

struct ClosedFormFile {
  int count = 0;
  std::string targetReturn;
  std::int64_t targetReturnLine = 0;
  // The risk-free rate's text (empty without a riskfree line), for the answer's Sharpe ratio.
  std::string riskFree;
  // V and m as read; unset where a text did not read (then `failure` says where first).
  std::unique_ptr<ClosedFormBuffers> buffers;
  std::optional<ClosedFormFileFailure> failure;
};

// What to allocate for a problem of `count` securities.
using ClosedFormSpacePlan = std::function<ClosedFormSpace(std::uint32_t count)>;

// Expects: a stream at the start of a text problem file; numbers use `separator`.
// Returns: the loaded problem, the target return still as its text, in buffers of the space
// `plan` gives (the elimination's when none is given).
// Fails: EProblemFileError for a layout error (as ReadProblemTextFile); std::bad_alloc when
// the working storage cannot be had.
ClosedFormFile LoadClosedFormFile(std::istream& in, char separator,
                                  const ClosedFormSpacePlan& plan = {});

}  // namespace kelvora
