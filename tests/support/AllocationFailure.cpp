/*
 * Replaces the global operator new and delete so that a test can make one chosen allocation fail.
 * A non-negative count in gAllocationsBeforeFailure lets that many allocations through and fails
 * the next, with bad_alloc or, for the nothrow forms, nullptr; -1 turns this off. Every form
 * allocates through malloc, so each delete form just frees.
 */
#include "support/AllocationFailure.h"

#include <cstdlib>
#include <new>

namespace kelvora::testing {

std::atomic<long> gAllocationsBeforeFailure{-1};

}  // namespace kelvora::testing

namespace {

void* Allocate(std::size_t size) {
  using kelvora::testing::gAllocationsBeforeFailure;
  // With the count set to 2, fetch_sub returns 2, then 1, then 0, so the third allocation throws,
  // and the count, now -1, lets later ones through.
  if (gAllocationsBeforeFailure.load() >= 0 && gAllocationsBeforeFailure.fetch_sub(1) == 0) {
    throw std::bad_alloc();
  }
  // A zero size still asks for one byte, so new returns a distinct pointer.
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) {
  return Allocate(size);
}
void* operator new[](std::size_t size) {
  return Allocate(size);
}
// The library's nothrow allocations (std::stable_sort's buffer) are freed through the same
// operator delete, so they must come from malloc too; the chosen one gives nullptr.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void operator delete(void* block, const std::nothrow_t&) noexcept {
  std::free(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept {
  std::free(block);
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
