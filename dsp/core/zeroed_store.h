#pragma once
// A zero-filled float array taken from calloc. Its pages become resident only
// when something writes them, so a long store that nothing uses costs next to
// no memory, and a fresh one needs no clearing.

#include <cstddef>

class KV_Zeroed_Store {
 public:
  KV_Zeroed_Store() = default;
  // `length` zeros. Throws std::bad_alloc when memory runs out.
  explicit KV_Zeroed_Store(std::size_t length);
  ~KV_Zeroed_Store();
  KV_Zeroed_Store(KV_Zeroed_Store&& other) noexcept;
  KV_Zeroed_Store& operator=(KV_Zeroed_Store&& other) noexcept;
  KV_Zeroed_Store(const KV_Zeroed_Store&) = delete;
  KV_Zeroed_Store& operator=(const KV_Zeroed_Store&) = delete;

  float* data() { return values; }
  const float* data() const { return values; }
  std::size_t size() const { return length; }
  float& operator[](std::size_t i) { return values[i]; }
  const float& operator[](std::size_t i) const { return values[i]; }

  // Zeroes the values at begin ... end - 1.
  void zero(std::size_t begin, std::size_t end);

 private:
  float* values = nullptr;
  std::size_t length = 0;
};

// Where every store takes its memory: std::calloc, unless a test puts an
// allocator in its place that fails. Returns the allocator it replaces.
using KV_Store_Allocator = void* (*)(std::size_t count, std::size_t size);
KV_Store_Allocator kv_replace_store_allocator(KV_Store_Allocator allocator);
