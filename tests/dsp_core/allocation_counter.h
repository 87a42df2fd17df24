#pragma once
// The program that links allocation_counter.cpp replaces the global operator
// new to count allocations and the bytes they ask for, so that a test can show
// that a stretch of code allocates nothing and a benchmark can report what a
// step allocates.

#include <cstddef>

namespace kv_test {
std::size_t allocations();
std::size_t bytes_allocated();
}  // namespace kv_test
