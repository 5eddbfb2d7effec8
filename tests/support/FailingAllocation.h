#pragma once

// Memory that runs out at a chosen allocation: the global operator new of the test binary
// fails the allocation that gAllocationsBeforeFailure counts down to. Include this header in
// exactly one source file of a test binary, since it replaces the global operators.

#include <atomic>
#include <cstdlib>
#include <new>

namespace kelvora::testing {

// The allocation that fails: 0 is the next one; -1 lets every allocation through.
inline std::atomic<long> gAllocationsBeforeFailure{-1};

inline void* AllocateOrFail(std::size_t size) {
  if (gAllocationsBeforeFailure.load() >= 0 && gAllocationsBeforeFailure.fetch_sub(1) == 0) {
    throw std::bad_alloc();
  }
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}

}  // namespace kelvora::testing

void* operator new(std::size_t size) {
  return kelvora::testing::AllocateOrFail(size);
}
void* operator new[](std::size_t size) {
  return kelvora::testing::AllocateOrFail(size);
}
void operator delete(void* block) noexcept {
  std::free(block);
}
void operator delete[](void* block) noexcept {
  std::free(block);
}
void operator delete(void* block, std::size_t) noexcept {
  std::free(block);
}
void operator delete[](void* block, std::size_t) noexcept {
  std::free(block);
}
