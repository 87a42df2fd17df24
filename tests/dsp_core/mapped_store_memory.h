#pragma once
// Every store from an anonymous mapping of its own while one of these lives,
// whatever source the build uses, so that a page of a store is resident only
// once something wrote it or made it resident; and the resident bytes of the
// stores alive.

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

#include "../support/page_population.h"
#include "core/zeroed_store.h"

class Mapped_Store_Memory {
 public:
  Mapped_Store_Memory() : previous(kv_replace_store_memory({&allocate, &release})) {}
  ~Mapped_Store_Memory() { kv_replace_store_memory(previous); }
  Mapped_Store_Memory(const Mapped_Store_Memory&) = delete;
  Mapped_Store_Memory& operator=(const Mapped_Store_Memory&) = delete;

  static std::size_t page() { return static_cast<std::size_t>(sysconf(_SC_PAGESIZE)); }
  // Whole pages of the live stores that are resident.
  static std::size_t resident_bytes() {
    std::size_t resident = 0;
    for (const auto& [memory, bytes] : live()) {
      std::vector<unsigned char> pages((bytes + page() - 1) / page());
      if (mincore(memory, bytes, pages.data()) != 0) return static_cast<std::size_t>(-1);
      resident += page() * static_cast<std::size_t>(std::count_if(pages.begin(), pages.end(),
                                                                   [](unsigned char p) { return (p & 1) != 0; }));
    }
    return resident;
  }
  // The bytes of a store of `floats`, rounded up to whole pages.
  static std::size_t pages_of(std::size_t floats) { return (floats * sizeof(float) + page() - 1) / page() * page(); }

 private:
  static std::vector<std::pair<void*, std::size_t>>& live() {
    static std::vector<std::pair<void*, std::size_t>> stores;
    return stores;
  }
  static void* allocate(std::size_t bytes) {
    void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) return nullptr;
    live().emplace_back(memory, bytes);
    return memory;
  }
  static void release(void* memory, std::size_t bytes) {
    std::erase_if(live(), [memory](const auto& store) { return store.first == memory; });
    munmap(memory, bytes);
  }

  KV_Store_Memory previous;
};
