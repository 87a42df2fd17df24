#include "instruction_set.h"

KV_Instruction_Set kv_best_instruction_set() {
#if KV_HAS_AVX2_PATH
  // Checks the operating system saves the AVX registers as well.
  static const bool avx2 = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  if (avx2) return KV_Instruction_Set::avx2;
#endif
  return KV_Instruction_Set::baseline;
}

KV_Instruction_Set kv_available_instruction_set(KV_Instruction_Set set) {
  return set == KV_Instruction_Set::avx2 ? kv_best_instruction_set() : KV_Instruction_Set::baseline;
}
