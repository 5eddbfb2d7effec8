#pragma once

// Memory running out on demand: a test binary linked with support/AllocationFailure.cpp has
// its global operator new replaced by one that fails the allocation chosen here. Its own
// binary, since the replacement holds for every test in it.

#include <atomic>

namespace kelvora::testing {

// The allocation that fails: 0 is the next one; -1 lets every allocation through. After a
// run, a value below 0 means the chosen allocation was reached (and failed).
extern std::atomic<long> gAllocationsBeforeFailure;

}  // namespace kelvora::testing
