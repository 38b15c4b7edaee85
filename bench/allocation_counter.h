#pragma once
// Counts every allocation a program makes through the C++ allocator, for the
// tests and benchmarks that check a frame allocates nothing. It replaces the
// global operator new and delete, so include it in exactly one source file
// of such a program, and in no library:
//
//   const long long before = tl::AllocationCount();
//   ... frames ...
//   EXPECT_EQ(tl::AllocationCount() - before, 0);

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace tl {

inline std::atomic<long long> allocationsCounted{0};

inline long long AllocationCount() { return allocationsCounted.load(std::memory_order_relaxed); }

}  // namespace tl

// Not inlined: the compiler would otherwise pair an inlined free with the
// new-expression and warn of a mismatch.
[[gnu::noinline]] void* operator new(std::size_t size) {
  tl::allocationsCounted.fetch_add(1, std::memory_order_relaxed);
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* block) noexcept { std::free(block); }
[[gnu::noinline]] void operator delete(void* block, std::size_t) noexcept { std::free(block); }
// The standard library asks for some buffers without exceptions (a stable
// sort's scratch space); they are counted too and must come from the same
// heap as the rest, or a sanitizer sees them freed by the wrong function.
[[gnu::noinline]] void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  tl::allocationsCounted.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(size == 0 ? 1 : size);
}
[[gnu::noinline]] void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
