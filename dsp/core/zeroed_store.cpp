#include "zeroed_store.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

// Zero pages on demand: an anonymous mapping gives them whatever the allocator
// did before, while calloc gives them only for blocks that malloc maps itself,
// and glibc stops mapping blocks below the size of every mapped block freed
// since (a closed plug-in, a rate change). Under AddressSanitizer, and where
// there is no mapping, calloc, whose blocks the sanitizer guards.
#if defined(__SANITIZE_ADDRESS__) || !__has_include(<sys/mman.h>)
#define KV_STORE_FROM_CALLOC 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KV_STORE_FROM_CALLOC 1
#endif
#endif

#ifndef KV_STORE_FROM_CALLOC
#include <sys/mman.h>
#endif

namespace {

#ifdef KV_STORE_FROM_CALLOC
void* allocate_zeroed(std::size_t bytes) { return std::calloc(bytes, 1); }
void release_zeroed(void* memory, std::size_t) { std::free(memory); }
#else
void* allocate_zeroed(std::size_t bytes) {
  void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return memory == MAP_FAILED ? nullptr : memory;
}
void release_zeroed(void* memory, std::size_t bytes) { munmap(memory, bytes); }
#endif

KV_Store_Memory g_memory = {&allocate_zeroed, &release_zeroed};

}  // namespace

KV_Store_Memory kv_replace_store_memory(KV_Store_Memory memory) { return std::exchange(g_memory, memory); }

KV_Zeroed_Store::KV_Zeroed_Store(std::size_t n) {
  if (n == 0) return;
  if (n > static_cast<std::size_t>(-1) / sizeof(float)) throw std::bad_alloc();
  values = static_cast<float*>(g_memory.allocate(n * sizeof(float)));
  if (values == nullptr) throw std::bad_alloc();
  length = n;
  release = g_memory.release;
}

KV_Zeroed_Store::~KV_Zeroed_Store() {
  if (values != nullptr) release(values, length * sizeof(float));
}

KV_Zeroed_Store::KV_Zeroed_Store(KV_Zeroed_Store&& other) noexcept
    : values(std::exchange(other.values, nullptr)),
      length(std::exchange(other.length, 0)),
      release(std::exchange(other.release, nullptr)) {}

KV_Zeroed_Store& KV_Zeroed_Store::operator=(KV_Zeroed_Store&& other) noexcept {
  std::swap(values, other.values);
  std::swap(length, other.length);
  std::swap(release, other.release);
  return *this;
}

void KV_Zeroed_Store::zero(std::size_t begin, std::size_t end) {
  if (begin < end) std::memset(values + begin, 0, (end - begin) * sizeof(float));
}
