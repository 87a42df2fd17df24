#pragma once
// The benchmark program replaces the global operator new to add up the bytes
// it hands out, so that a benchmark can report what a step allocates.

#include <cstddef>

namespace kv_bench {
std::size_t bytes_allocated();
}
