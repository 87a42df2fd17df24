/*
 * Each form of new ends in one malloc and each delete in one free, so array allocations count
 * once; the totals never go down.
 */
#include "allocation_counter.h"

#include <cstdlib>
#include <new>

namespace {
std::size_t g_allocations = 0;
std::size_t g_bytes = 0;
}  // namespace

std::size_t kv_test::allocations() { return g_allocations; }
std::size_t kv_test::bytes_allocated() { return g_bytes; }

void* operator new(std::size_t n) {
  ++g_allocations;
  g_bytes += n;
  // malloc(0) may return null, which would be taken for running out of memory.
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
