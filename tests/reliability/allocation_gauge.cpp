/*
 * Replaces the global operator new and delete so that a test can count allocations and make a
 * chosen one fail. Every form of new ends in allocate, which counts the request, throws if it is
 * the one picked, and otherwise takes memory from the C heap. The counters belong to the calling
 * thread, so arming, allocating and asking for the result must happen on the same thread.
 */
#include "allocation_gauge.h"

#include <cstdlib>
#include <new>

namespace {

thread_local std::size_t t_allocations = 0;
thread_local std::size_t t_failing = 0;  // the allocation count at which one fails; 0: none
thread_local bool t_failed = false;

// The count goes up before the comparison, so a request that fails is counted too.
void* allocate(std::size_t size, std::size_t alignment) {
  ++t_allocations;
  if (t_failing != 0 && t_allocations == t_failing) {
    t_failing = 0;
    // Set before the throw, so the failure stays visible when a caller swallows the exception or a
    // nothrow form turns it into null.
    t_failed = true;
    throw std::bad_alloc();
  }
  // aligned_alloc wants a size that is a multiple of the alignment.
  const std::size_t rounded = (size + alignment - 1) / alignment * alignment;
  // Size 100 at alignment 64 is rounded up to 128. A size of 0 still asks for some memory, because
  // malloc(0) may return null and that would be reported as bad_alloc.
  void* memory = alignment > alignof(std::max_align_t) ? std::aligned_alloc(alignment, rounded ? rounded : alignment)
                                                       : std::malloc(size ? size : 1);
  if (!memory) throw std::bad_alloc();
  return memory;
}

void* allocate_or_null(std::size_t size, std::size_t alignment) noexcept {
  try {
    return allocate(size, alignment);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

}  // namespace

std::size_t kv_test::allocations_on_this_thread() { return t_allocations; }

void kv_test::fail_allocation(std::size_t nth) {
  // Stored as an absolute count: with 41 allocations made, nth 1 stores 42, which the next request
  // reaches. A new call replaces a failure still pending.
  t_failing = nth == 0 ? 0 : t_allocations + nth;
  t_failed = false;
}

bool kv_test::allocation_failed() { return t_failed; }

constexpr std::size_t kPlain = alignof(std::max_align_t);

void* operator new(std::size_t size) { return allocate(size, kPlain); }
void* operator new[](std::size_t size) { return allocate(size, kPlain); }
void* operator new(std::size_t size, std::align_val_t alignment) {
  return allocate(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
  return allocate(size, static_cast<std::size_t>(alignment));
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate_or_null(size, kPlain); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate_or_null(size, kPlain); }
// free takes memory from both malloc and aligned_alloc, as well as null, so every delete form can
// ignore size and alignment.
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, std::align_val_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::align_val_t) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t, std::align_val_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept { std::free(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
