#include "vix_filter_bank.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
// Bounds every stored filter value: with little damping a swept coefficient
// pumps energy into the filter faster than the damping takes it out. Far
// above any useful level (+48 dB over full scale) and low enough that eight
// slots of two stages stay below 1e4 for input within full scale.
constexpr float kStateBound = 256.0f;

// One compare on the magnitude: a shorter step on the filter's loop than a
// clamp from both sides.
inline float bounded(float x) { return std::fabs(x) > kStateBound ? std::copysign(kStateBound, x) : x; }

// One Chamberlain stage on input u: the new low, then high from the new low
// and the old band, then the new band. Gives the value the slot's type taps.
inline float state_variable_step(float& low, float& band, float u, float f, float q, const KV_Vix_Tap_Masks& tap,
                                 unsigned i) {
  low = f * band + low;
  const float high = u - low - q * band;
  band = f * high + band;
  low = bounded(low);
  band = bounded(band);
  const uint32_t bits = (std::bit_cast<uint32_t>(low) & tap.low[i]) | (std::bit_cast<uint32_t>(band) & tap.band[i]) |
                        (std::bit_cast<uint32_t>(high) & tap.high[i]);
  return std::bit_cast<float>(bits);
}

// Slot i of one channel on input u: stage 1, and with two stages stage 2 of
// the same type and coefficient on stage 1's output. The state, the
// coefficients and the swept coefficients never overlap: saying so lets the
// compiler run the slots side by side.
template <bool kTwoStages>
inline void run_slot(KV_Vix_Channel_State& __restrict s, const KV_Vix_Slot_Coefficients& __restrict c,
                     const float* __restrict f, unsigned i, float u) {
  const float stage1 = state_variable_step(s.low1[i], s.band1[i], u, f[i], c.damping_1[i], c.tap, i);
  if constexpr (kTwoStages)
    s.out[i] = state_variable_step(s.low2[i], s.band2[i], stage1, f[i], c.damping_2[i], c.tap, i);
  else
    s.out[i] = stage1;
}

// Every slot of one channel on input u.
inline void run_channel(KV_Vix_Channel_State& __restrict s, const KV_Vix_Slot_Coefficients& __restrict c,
                        const float* __restrict f, float u) {
  if (c.two_stages) {
    for (unsigned i = 0; i < kSequenceCount; ++i) run_slot<true>(s, c, f, i, u);
  } else {
    for (unsigned i = 0; i < kSequenceCount; ++i) run_slot<false>(s, c, f, i, u);
  }
}

// Every slot of both channels, the two channels of a slot interleaved so that
// their independent steps overlap.
inline void run_channels(KV_Vix_Channel_State& __restrict left, KV_Vix_Channel_State& __restrict right,
                         const KV_Vix_Slot_Coefficients& __restrict c, const float* __restrict f, float l, float r) {
  if (c.two_stages) {
    for (unsigned i = 0; i < kSequenceCount; ++i) {
      run_slot<true>(left, c, f, i, l);
      run_slot<true>(right, c, f, i, r);
    }
  } else {
    for (unsigned i = 0; i < kSequenceCount; ++i) {
      run_slot<false>(left, c, f, i, l);
      run_slot<false>(right, c, f, i, r);
    }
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

KV_Vix_Tap_Masks::KV_Vix_Tap_Masks() {
  for (unsigned i = 0; i < kSequenceCount; ++i) select(i, kVixFilter_LowPass);
}

void KV_Vix_Tap_Masks::select(unsigned slot, int32_t type) {
  constexpr uint32_t kAll = ~0u;
  low[slot] = type == kVixFilter_LowPass ? kAll : 0u;
  band[slot] = type == kVixFilter_BandPass ? kAll : 0u;
  high[slot] = type == kVixFilter_HighPass ? kAll : 0u;
}

void KV_Vix_Lfos::restart(unsigned slot, double hz, double phase, double sample_period) {
  const double w = hz * sample_period * kTwoPi;
  lfo_two_cos[slot] = 2.0 * std::cos(w);
  lfo_y1[slot] = std::sin(kTwoPi * phase - w);
  lfo_y2[slot] = std::sin(kTwoPi * phase - 2.0 * w);
}

inline void KV_Vix_Filter_Bank::sweep() {
  lfos.step();
  for (unsigned i = 0; i < kSequenceCount; ++i)
    swept_coefficient[i] =
        static_cast<float>(lfos.lfo_value[i]) * coefficients.sweep_amplitude[i] + coefficients.centre[i];
}

void KV_Vix_Filter_Bank::render_mono(const float* in, float* const* out, uint32_t frames) {
  for (uint32_t j = 0; j < frames; ++j) {
    sweep();
    run_channel(state[0], coefficients, swept_coefficient, in[j]);
    for (unsigned i = 0; i < kSequenceCount; ++i) out[i][j] = state[0].out[i];
  }
}

void KV_Vix_Filter_Bank::render_stereo(const float* in_left, const float* in_right, float* const* out_left,
                                       float* const* out_right, uint32_t frames) {
  for (uint32_t j = 0; j < frames; ++j) {
    sweep();
    run_channels(state[0], state[1], coefficients, swept_coefficient, in_left[j], in_right[j]);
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
    run_split(state[0], state[1], coefficients, swept_coefficient, in_left[j], in_right[j]);
    for (unsigned i = 0; i < kSequenceCount; i += 2) {
      out_left[i][j] = state[0].out[i];
      out_right[i + 1][j] = state[1].out[i + 1];
    }
  }
}

void KV_Vix_Filter_Bank::clear_filters() {
  for (KV_Vix_Channel_State& s : state) s = KV_Vix_Channel_State{};
  std::fill_n(lfos.lfo_value, kSequenceCount, 0.0);
  std::fill_n(swept_coefficient, kSequenceCount, 0.0f);
}
