#pragma once
// A zero-filled float array whose pages the system supplies on demand: they
// become resident only when something writes them, so a long store that nothing
// uses costs next to no memory, and a fresh one needs no clearing.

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
  void (*release)(void* memory, std::size_t bytes) = nullptr;  // of the source the values came from
};

// Where every store takes its memory and gives it back: zero pages mapped from
// the system, unless a test puts a source in its place that runs out.
struct KV_Store_Memory {
  void* (*allocate)(std::size_t bytes);  // zeroed bytes, or null when there are none
  void (*release)(void* memory, std::size_t bytes);
};
// Returns the source it replaces.
KV_Store_Memory kv_replace_store_memory(KV_Store_Memory memory);
