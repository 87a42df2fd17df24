#pragma once
// The engine's per-block work buffers, each max_frames + 2 zeroed floats: the
// slots' input per channel, the slot sum per channel, a left/right pair per
// slot and an envelope per slot.

#include <cstdint>
#include <vector>

#include "sequence_store.h"

class KV_Block_Buffers {
 public:
  explicit KV_Block_Buffers(uint32_t max_frames);
  KV_Block_Buffers(const KV_Block_Buffers&) = delete;
  KV_Block_Buffers& operator=(const KV_Block_Buffers&) = delete;

  uint32_t max_frames() const { return frames; }
  size_t floats_each() const { return mix_left.size(); }

  std::vector<float> input_left, input_right;
  std::vector<float> mix_left, mix_right;
  std::vector<float> slot_left[kSequenceCount], slot_right[kSequenceCount];
  std::vector<float> envelope[kSequenceCount];

 private:
  uint32_t frames;
};
