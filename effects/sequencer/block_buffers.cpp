/*
 * Allocates every work buffer once, at construction, zeroed and ready for the first block.
 */
#include "block_buffers.h"

KV_Block_Buffers::KV_Block_Buffers(uint32_t max_frames) : frames(max_frames) {
  // Widened before the addition, so with a 64-bit size_t a max_frames near the 32-bit limit cannot
  // wrap to a tiny size.
  const size_t n = size_t{max_frames} + 2;
  input_left.assign(n, 0.0f);
  input_right.assign(n, 0.0f);
  mix_left.assign(n, 0.0f);
  mix_right.assign(n, 0.0f);
  for (unsigned k = 0; k < kSequenceCount; ++k) {
    slot_left[k].assign(n, 0.0f);
    slot_right[k].assign(n, 0.0f);
    envelope[k].assign(n, 0.0f);
  }
}
