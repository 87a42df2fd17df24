/*
 * Adds up the bytes asked of the global operator new in a total that no delete lowers, so a step's
 * allocation is the difference between two readings of bytes_allocated.
 */
#include "allocation_meter.h"

#include <cstdlib>
#include <new>

namespace {
std::size_t g_bytes = 0;
}

std::size_t kv_bench::bytes_allocated() { return g_bytes; }

void* operator new(std::size_t n) {
  g_bytes += n;
  // A zero size becomes 1 because malloc(0) may return null, which would look like exhaustion
  // here.
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
