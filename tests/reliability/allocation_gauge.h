#pragma once
// The program that links allocation_gauge.cpp replaces the global operator new (every form) to
// count the allocations each thread makes and, when asked, to fail one of them with
// std::bad_alloc, as a host that runs out of memory would see it. Components loaded into the
// program allocate through the same operator.

#include <cstddef>

namespace kv_test {

// Allocations the calling thread has made so far.
std::size_t allocations_on_this_thread();

// The nth allocation the calling thread makes from now on (1: the next one) throws
// std::bad_alloc; 0 fails none. Only that one fails.
void fail_allocation(std::size_t nth);
// Whether the failure asked for has happened since fail_allocation was called.
bool allocation_failed();

}  // namespace kv_test
