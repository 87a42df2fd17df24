#pragma once
// Vector lanes loaded from and stored to any address, through memcpy, which
// the compiler turns into one unaligned vector move.

#include <cstring>

namespace kv_lanes {

template <class V>
[[gnu::always_inline]] inline V load(const void* p) {
  V v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

template <class V>
[[gnu::always_inline]] inline void store(void* p, V v) {
  std::memcpy(p, &v, sizeof v);
}

}  // namespace kv_lanes
