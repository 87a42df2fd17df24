// Flushes denormal floats to zero (FTZ and DAZ) for a scope and restores
// the previous floating-point mode after.
#pragma once

#include <cstdint>

#if defined(__x86_64__) || defined(__i386__)
#include <xmmintrin.h>
#endif

class DenormalGuard {
 public:
  DenormalGuard() noexcept {
#if defined(__x86_64__) || defined(__i386__)
    mSaved = _mm_getcsr();
    _mm_setcsr(mSaved | kFlushToZero | kDenormalsAreZero);
#elif defined(__aarch64__)
    asm volatile("mrs %0, fpcr" : "=r"(mSaved));
    asm volatile("msr fpcr, %0" : : "r"(mSaved | kFlushToZero));
#endif
  }
  ~DenormalGuard() {
#if defined(__x86_64__) || defined(__i386__)
    _mm_setcsr(mSaved);
#elif defined(__aarch64__)
    asm volatile("msr fpcr, %0" : : "r"(mSaved));
#endif
  }
  DenormalGuard(const DenormalGuard&) = delete;
  DenormalGuard& operator=(const DenormalGuard&) = delete;

 private:
#if defined(__x86_64__) || defined(__i386__)
  static constexpr unsigned kFlushToZero = 0x8000;       // MXCSR FTZ
  static constexpr unsigned kDenormalsAreZero = 0x0040;  // MXCSR DAZ
  unsigned mSaved;
#elif defined(__aarch64__)
  static constexpr uint64_t kFlushToZero = uint64_t(1) << 24;  // FPCR FZ: inputs and results
  uint64_t mSaved;
#endif
};
