#include "zeroed_store.h"

#include <cstdint>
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

#if __has_include(<sys/mman.h>)
#include <sys/mman.h>
#include <unistd.h>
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
      release(std::exchange(other.release, nullptr)),
      resident(std::exchange(other.resident, false)) {}

KV_Zeroed_Store& KV_Zeroed_Store::operator=(KV_Zeroed_Store&& other) noexcept {
  std::swap(values, other.values);
  std::swap(length, other.length);
  std::swap(release, other.release);
  std::swap(resident, other.resident);
  return *this;
}

// Every page that holds a value, from the page where the values begin: a
// calloc block need not begin on a page, and populating the pages it shares
// changes nothing in them. Kernels before 5.14 know no MADV_POPULATE_WRITE
// and refuse it (EINVAL); the pages are then left to the first writes.
void KV_Zeroed_Store::make_resident() {
#if defined(MADV_POPULATE_WRITE)
  if (length == 0 || resident) return;
  const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  const auto begin = reinterpret_cast<std::uintptr_t>(values) & ~(page - 1);
  const auto end = reinterpret_cast<std::uintptr_t>(values + length);
  resident = madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE) == 0;
#endif
}

void KV_Zeroed_Store::zero(std::size_t begin, std::size_t end) {
  if (begin < end) std::memset(values + begin, 0, (end - begin) * sizeof(float));
}
