#pragma once
// A zero-filled float array whose pages the system supplies on demand: they
// become resident only when something writes them, so a long store that nothing
// uses costs next to no memory, and a fresh one needs no clearing. The owner of
// a store that will be written makes it resident ahead of time, off the render
// thread, so that no write in a render call takes a page fault.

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
  // Maps every page of the values for writing, as a write would, without
  // changing them; safe while another thread reads and writes the values.
  // Where the system cannot, the pages stay to be mapped on first touch. A
  // store does it once: its pages stay mapped until it is released.
  void make_resident();

 private:
  float* values = nullptr;
  std::size_t length = 0;
  void (*release)(void* memory, std::size_t bytes) = nullptr;  // of the source the values came from
  bool resident = false;  // make_resident mapped the pages
};

// Where every store takes its memory and gives it back: zero pages mapped from
// the system, unless a test puts a source in its place that runs out.
struct KV_Store_Memory {
  void* (*allocate)(std::size_t bytes);  // zeroed bytes, or null when there are none
  void (*release)(void* memory, std::size_t bytes);
};
// Returns the source it replaces.
KV_Store_Memory kv_replace_store_memory(KV_Store_Memory memory);
