#pragma once
// Whether this system maps pages for writing ahead of the writes when asked
// (MADV_POPULATE_WRITE, Linux 5.14 on); where it refuses, stores stay to be
// mapped on first touch, and the tests of residency skip.

#include <sys/mman.h>
#include <unistd.h>

inline bool system_populates_pages() {
  const auto page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  void* probe = mmap(nullptr, page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (probe == MAP_FAILED) return false;
#ifdef MADV_POPULATE_WRITE
  const bool populated = madvise(probe, page, MADV_POPULATE_WRITE) == 0;
#else
  const bool populated = false;
#endif
  munmap(probe, page);
  return populated;
}
