#include "vix_filter_bank.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// One Chamberlain stage: the new low, then high from the new low and the old
// band, then the new band.
inline void state_variable_step(float& low, float& high, float& band, float u, float f, float q) {
  low = f * band + low;
  high = u - low - q * band;
  band = f * high + band;
}

inline float tap(int32_t type, float low, float band, float high, float held) {
  return type == kVixFilter_LowPass    ? low
         : type == kVixFilter_BandPass ? band
         : type == kVixFilter_HighPass ? high
                                       : held;
}

// Slot i of one channel on input u: stage 1, and with two stages stage 2 of
// the same type and coefficient on stage 1's output.
template <bool kTwoStages>
inline void run_slot(KV_Vix_Channel_State& s, const KV_Vix_Slot_Coefficients& c, const float* f, unsigned i, float u) {
  state_variable_step(s.low1[i], s.high1[i], s.band1[i], u, f[i], c.damping_1[i]);
  if constexpr (!kTwoStages) {
    s.out[i] = tap(c.type[i], s.low1[i], s.band1[i], s.high1[i], s.out[i]);
  } else {
    s.stage1_out[i] = tap(c.type[i], s.low1[i], s.band1[i], s.high1[i], s.stage1_out[i]);
    state_variable_step(s.low2[i], s.high2[i], s.band2[i], s.stage1_out[i], f[i], c.damping_2[i]);
    s.out[i] = tap(c.type[i], s.low2[i], s.band2[i], s.high2[i], s.out[i]);
  }
}

// Every slot of one channel on input u; the slots are independent, so the
// compiler may run them side by side.
inline void run_channel(KV_Vix_Channel_State& s, const KV_Vix_Slot_Coefficients& c, const float* f, float u) {
  if (c.two_stages) {
    for (unsigned i = 0; i < kSequenceCount; ++i) run_slot<true>(s, c, f, i, u);
  } else {
    for (unsigned i = 0; i < kSequenceCount; ++i) run_slot<false>(s, c, f, i, u);
  }
}

// Odd slots (even index) on the left, even slots on the right.
inline void run_split(KV_Vix_Channel_State& left, KV_Vix_Channel_State& right, const KV_Vix_Slot_Coefficients& c,
                      const float* f, float l, float r) {
  for (unsigned i = 0; i < kSequenceCount; i += 2) {
    if (c.two_stages) {
      run_slot<true>(left, c, f, i, l);
      run_slot<true>(right, c, f, i + 1, r);
    } else {
      run_slot<false>(left, c, f, i, l);
      run_slot<false>(right, c, f, i + 1, r);
    }
  }
}

}  // namespace

void KV_Vix_Lfos::restart(unsigned slot, double hz, double phase, double sample_period) {
  const double w = hz * sample_period * kTwoPi;
  two_cos[slot] = 2.0 * std::cos(w);
  y1[slot] = std::sin(kTwoPi * phase - w);
  y2[slot] = std::sin(kTwoPi * phase - 2.0 * w);
}

void KV_Vix_Filter_Bank::sweep() {
  lfos.step();
  for (unsigned i = 0; i < kSequenceCount; ++i)
    swept[i] = static_cast<float>(lfos.value[i]) * coefficients.sweep_amplitude[i] + coefficients.centre[i];
}

void KV_Vix_Filter_Bank::render_mono(const float* in, float* const* out, uint32_t frames) {
  for (uint32_t j = 0; j < frames; ++j) {
    sweep();
    run_channel(state[0], coefficients, swept, in[j]);
    for (unsigned i = 0; i < kSequenceCount; ++i) out[i][j] = state[0].out[i];
  }
}

void KV_Vix_Filter_Bank::render_stereo(const float* in_left, const float* in_right, float* const* out_left,
                                       float* const* out_right, uint32_t frames) {
  for (uint32_t j = 0; j < frames; ++j) {
    sweep();
    run_channel(state[0], coefficients, swept, in_left[j]);
    run_channel(state[1], coefficients, swept, in_right[j]);
    for (unsigned i = 0; i < kSequenceCount; ++i) {
      out_left[i][j] = state[0].out[i];
      out_right[i][j] = state[1].out[i];
    }
  }
}

void KV_Vix_Filter_Bank::render_split(const float* in_left, const float* in_right, float* const* out_left,
                                      float* const* out_right, uint32_t frames) {
  for (unsigned i = 0; i < kSequenceCount; i += 2) {
    std::fill_n(out_right[i], frames, 0.0f);
    std::fill_n(out_left[i + 1], frames, 0.0f);
  }
  for (uint32_t j = 0; j < frames; ++j) {
    sweep();
    run_split(state[0], state[1], coefficients, swept, in_left[j], in_right[j]);
    for (unsigned i = 0; i < kSequenceCount; i += 2) {
      out_left[i][j] = state[0].out[i];
      out_right[i + 1][j] = state[1].out[i + 1];
    }
  }
}

void KV_Vix_Filter_Bank::clear_filters() {
  for (KV_Vix_Channel_State& s : state) s = KV_Vix_Channel_State{};
  std::fill_n(lfos.value, kSequenceCount, 0.0);
  std::fill_n(swept, kSequenceCount, 0.0f);
}
