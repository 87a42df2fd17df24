#pragma once
// The vector instructions a block loop uses (the ladders, VixV2's filter
// bank): the baseline of the build (SSE2 on x86-64) or, where the processor
// has them, AVX2's wider registers. Both give the same output to the bit: they
// run the same operations in the same order, AVX2 with twice the lanes per
// instruction.

#if defined(__x86_64__) || defined(__i386__)
#define KV_HAS_AVX2_PATH 1
#else
#define KV_HAS_AVX2_PATH 0
#endif

enum class KV_Instruction_Set { baseline, avx2 };

// AVX2 where this build has a path for it and the processor and system run it.
KV_Instruction_Set kv_best_instruction_set();

// set, or the baseline where set is not available.
KV_Instruction_Set kv_available_instruction_set(KV_Instruction_Set set);

// Which instructions an object's block loops run with: the set asked for
// where the processor has it, else the baseline; an object starts on the best
// one available. Both give the same bits.
class KV_Instruction_Set_Choice {
 public:
  void use_instruction_set(KV_Instruction_Set set) { instruction_set = kv_available_instruction_set(set); }
  KV_Instruction_Set get_instruction_set() const { return instruction_set; }

 protected:
  KV_Instruction_Set instruction_set = kv_best_instruction_set();
};
