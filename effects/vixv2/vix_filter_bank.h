#pragma once
// VixV2's eight slots sample by sample: per slot a sine LFO sweeps the
// coefficient of a Chamberlain state-variable filter of one or two stages.
// The control update (KV_Vix_Slot_Stage) writes the coefficients and restarts
// the LFOs; the kernels here only step them, all eight slots side by side in
// vector lanes (vix_filter_lanes.h).

#include <cstdint>

#include "core/instruction_set.h"
#include "sequence_store.h"
#include "vix_layout.h"

// Which value of a stage each slot outputs, as bit masks, so that the slots
// run side by side without a branch: all bits set in the mask of its type's
// value (low, band or high).
struct KV_Vix_Tap_Masks {
  KV_Vix_Tap_Masks();
  void select(unsigned slot, int32_t type);

  uint32_t low[kSequenceCount], band[kSequenceCount], high[kSequenceCount];
};

// What the control update hands the kernels, per slot.
struct KV_Vix_Slot_Coefficients {
  KV_Vix_Tap_Masks tap;
  float centre[kSequenceCount] = {};           // the coefficient the LFO sweeps around, 0 ... stable limit
  float sweep_amplitude[kSequenceCount] = {};  // d: the coefficient moves between centre - |d| and centre + |d|
  float damping_1[kSequenceCount] = {};        // 2 (1 - Q) of stage 1, 0 ... 1
  float damping_2[kSequenceCount] = {};        // the same for stage 2
  bool two_stages = false;                     // Filter X above 0
};

// Eight sine LFOs as the recurrence y = 2 cos(w) y1 - y2, in double.
struct KV_Vix_Lfos {
  // The next value is sin(2 pi phase); the ones after step by w = 2 pi hz period.
  void restart(unsigned slot, double hz, double phase, double sample_period);

  double lfo_y2[kSequenceCount] = {};
  double lfo_y1[kSequenceCount] = {};
  double lfo_two_cos[kSequenceCount] = {};
  double lfo_value[kSequenceCount] = {};  // the latest value, -1 ... 1
};

// One channel's filter state of every slot; each stage's high-pass value is
// recomputed every sample from these.
struct KV_Vix_Channel_State {
  float low1[kSequenceCount] = {}, band1[kSequenceCount] = {};
  float low2[kSequenceCount] = {}, band2[kSequenceCount] = {};
  float out[kSequenceCount] = {};  // the slot's output
};

class KV_Vix_Filter_Bank : public KV_Instruction_Set_Choice {
 public:
  // A block through all eight slots, one LFO step per sample; out[i] is slot
  // i's buffer. Mono runs the left state. Split stereo runs odd slots (even
  // index) on the left input and state and gives them 0 on the right, even
  // slots the reverse.
  void render_mono(const float* in, float* const* out, uint32_t frames);
  void render_stereo(const float* in_left, const float* in_right, float* const* out_left, float* const* out_right,
                     uint32_t frames);
  void render_split(const float* in_left, const float* in_right, float* const* out_left, float* const* out_right,
                    uint32_t frames);

  // Zeroes the filters, their outputs, the LFO values and the swept
  // coefficients; the LFO recurrences run on.
  void clear_filters();

  KV_Vix_Slot_Coefficients coefficients;
  KV_Vix_Lfos lfos;

  const KV_Vix_Channel_State& channel(unsigned c) const { return state[c]; }
  const float* swept_coefficients() const { return swept_coefficient; }

 private:
  // The block loop for one channel layout (defined in vix_filter_bank.cpp).
  template <class Layout>
  void render(const Layout& layout, uint32_t frames);
#if KV_HAS_AVX2_PATH
  template <class Layout, bool two_stages>
  void render_avx2(const Layout& layout, uint32_t frames);
#endif
  template <class Layout, bool two_stages>
  void render_baseline(const Layout& layout, uint32_t frames);
  template <class Isa, class Layout, bool two_stages>
  void run_block(const Layout& layout, uint32_t frames);

  KV_Vix_Channel_State state[2];  // mono or left, right
  float swept_coefficient[kSequenceCount] = {};
};
