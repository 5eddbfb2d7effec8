#pragma once

// The progress line of kelvora-solve. While a large problem is eliminated, standard error, when
// it is a terminal, shows the share of steps done, the time elapsed and an estimate of the time
// left, rewritten a few times a second and cleared at the end.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <ostream>
#include <string>

#include "calc/ClosedForm.h"

namespace kelvora {

// From this count of securities a solve takes over a second on a core of a desktop machine.
inline constexpr std::uint32_t kProgressFrom = 600;

// Whether kelvora-solve shows the line: not `quiet`, `err` is the process's standard error and
// that is a terminal, and there are at least kProgressFrom securities.
bool ShowsProgress(const std::ostream& err, std::uint32_t count, bool quiet);

// The line after `steps` of `count` elimination steps and `elapsed`; the time left once a step
// is done, estimated by the share of the work done (later steps take longer).
std::string ProgressLine(std::uint32_t steps, std::uint32_t count,
                         std::chrono::steady_clock::duration elapsed);

// Expects: as SolveClosedForm; `threads` as ClosedFormOptions::workers.
// Returns: SolveClosedForm's result. With `showProgress`, `err` meanwhile shows the progress
// line, written by a thread of its own and cleared before the return; otherwise nothing is
// written to `err`.
// Fails: as SolveClosedForm; std::system_error when the line's thread cannot start.
ClosedFormResult SolveShowingProgress(const ClosedFormStorage& storage, Extended targetReturn,
                                      unsigned threads, bool showProgress, std::ostream& err);

}  // namespace kelvora
