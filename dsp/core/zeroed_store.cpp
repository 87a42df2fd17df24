#include "zeroed_store.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace {
KV_Store_Allocator g_allocate = &std::calloc;
}  // namespace

KV_Store_Allocator kv_replace_store_allocator(KV_Store_Allocator allocator) {
  return std::exchange(g_allocate, allocator);
}

KV_Zeroed_Store::KV_Zeroed_Store(std::size_t n) {
  if (n == 0) return;
  values = static_cast<float*>(g_allocate(n, sizeof(float)));
  if (values == nullptr) throw std::bad_alloc();
  length = n;
}

KV_Zeroed_Store::~KV_Zeroed_Store() { std::free(values); }

KV_Zeroed_Store::KV_Zeroed_Store(KV_Zeroed_Store&& other) noexcept
    : values(std::exchange(other.values, nullptr)), length(std::exchange(other.length, 0)) {}

KV_Zeroed_Store& KV_Zeroed_Store::operator=(KV_Zeroed_Store&& other) noexcept {
  std::swap(values, other.values);
  std::swap(length, other.length);
  return *this;
}

void KV_Zeroed_Store::zero(std::size_t begin, std::size_t end) {
  if (begin < end) std::memset(values + begin, 0, (end - begin) * sizeof(float));
}
