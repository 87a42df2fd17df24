#pragma once
// The test program replaces the global operator new to count allocations, so
// that a test can show that a stretch of code allocates nothing.

#include <cstddef>

namespace kv_test {
std::size_t allocations();
}
