#pragma once

// The first phase of the closed form: Gauss-Jordan inversion of V without pivoting, in place
// on the solve's storage, on the calling thread or shared among several with the same bits.

#include <atomic>
#include <cstdint>

#include "calc/ClosedForm.h"

namespace kelvora {

enum class InversionStatus {
  Inverted,
  // The stop request was seen, or a step raised an invalid operation, a division by zero or
  // an overflow on one of the threads.
  Interrupted,
};

// Expects: storage of a complete load; the calling thread in extended precision, rounding to
// nearest (FpuScope), with no fault pending.
// Returns: Inverted with cov reduced to the identity and inverse = V^-1; Interrupted at the
// very step where one thread would stop or fault, with the storage of no further use.
// options.progress is called after every step completed.
// Fails: never; with fewer threads than asked for when the system has no more to give.
InversionStatus InvertInPlace(const ClosedFormStorage& storage, const std::atomic<bool>& stop,
                              const ClosedFormOptions& options);

// The threads InvertInPlace asks for: one below options.minParallelSize, else
// options.workers or one for each core, and never more than there are rows.
unsigned EliminationWorkers(std::uint32_t count, const ClosedFormOptions& options);

}  // namespace kelvora
