// Lanes of eight floats and doubles pass only between functions inlined into
// one another, never across a call, so the ABI of the baseline build does not
// apply to them: every function that takes or gives one is always inlined,
// unoptimised builds included, where an AVX2 caller and a baseline callee
// would disagree on where the lanes go.
#pragma GCC diagnostic ignored "-Wpsabi"

#include "vix_filter_bank.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "vix_filter_lanes.h"

namespace {

using namespace kv_vix_lanes;

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// Mono: every slot on the one input and the mono state.
struct Mono_Layout {
  static constexpr unsigned channels = 1;
  [[gnu::always_inline]] Floats input(unsigned, uint32_t j) const { return Floats{} + in[j]; }
  KV_Vix_Channel_State* state_of(KV_Vix_Channel_State* state, unsigned, unsigned) const { return &state[0]; }
  float* const* slots(unsigned) const { return out; }

  const float* in;
  float* const* out;
};

// Stereo: channel c of every slot on input c and state c.
struct Stereo_Layout {
  static constexpr unsigned channels = 2;
  [[gnu::always_inline]] Floats input(unsigned c, uint32_t j) const { return Floats{} + in[c][j]; }
  KV_Vix_Channel_State* state_of(KV_Vix_Channel_State* state, unsigned c, unsigned) const { return &state[c]; }
  float* const* slots(unsigned c) const { return out[c]; }

  const float* in[2];
  float* const* out[2];
};

// Split stereo: one vector holds odd slots (even index) on the left input and
// state and even slots on the right, each slot written to its side's buffer.
struct Split_Layout {
  static constexpr unsigned channels = 1;
  [[gnu::always_inline]] Floats input(unsigned, uint32_t j) const {
    const float l = in[0][j], r = in[1][j];
    return Floats{l, r, l, r, l, r, l, r};
  }
  KV_Vix_Channel_State* state_of(KV_Vix_Channel_State* state, unsigned, unsigned i) const { return &state[i % 2]; }
  float* const* slots(unsigned) const { return out; }

  const float* in[2];
  float* out[kSequenceCount];
};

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

void KV_Vix_Filter_Bank::render_mono(const float* in, float* const* out, uint32_t frames) {
  render(Mono_Layout{in, out}, frames);
}

void KV_Vix_Filter_Bank::render_stereo(const float* in_left, const float* in_right, float* const* out_left,
                                       float* const* out_right, uint32_t frames) {
  render(Stereo_Layout{{in_left, in_right}, {out_left, out_right}}, frames);
}

void KV_Vix_Filter_Bank::render_split(const float* in_left, const float* in_right, float* const* out_left,
                                      float* const* out_right, uint32_t frames) {
  Split_Layout split{{in_left, in_right}, {}};
  for (unsigned i = 0; i < kSequenceCount; i += 2) {
    split.out[i] = out_left[i];
    split.out[i + 1] = out_right[i + 1];
    std::fill_n(out_right[i], frames, 0.0f);
    std::fill_n(out_left[i + 1], frames, 0.0f);
  }
  render(split, frames);
}

template <class Layout>
void KV_Vix_Filter_Bank::render(const Layout& layout, uint32_t frames) {
  const bool two = coefficients.two_stages;
#if KV_HAS_AVX2_PATH
  if (instruction_set == KV_Instruction_Set::avx2)
    return two ? render_avx2<Layout, true>(layout, frames) : render_avx2<Layout, false>(layout, frames);
#endif
  two ? render_baseline<Layout, true>(layout, frames) : render_baseline<Layout, false>(layout, frames);
}

#if KV_HAS_AVX2_PATH
template <class Layout, bool two_stages>
[[gnu::target("avx2"), gnu::flatten]] void KV_Vix_Filter_Bank::render_avx2(const Layout& layout, uint32_t frames) {
  run_block<Avx2, Layout, two_stages>(layout, frames);
}
#endif

template <class Layout, bool two_stages>
[[gnu::flatten]] void KV_Vix_Filter_Bank::render_baseline(const Layout& layout, uint32_t frames) {
  run_block<Baseline, Layout, two_stages>(layout, frames);
}

// Per frame one LFO step, then every slot of every channel; the state and
// coefficients are worked on in local vectors, which the buffers cannot alias.
template <class Isa, class Layout, bool two_stages>
[[gnu::always_inline]] inline void KV_Vix_Filter_Bank::run_block(const Layout& layout, uint32_t frames) {
  if (frames == 0) return;  // the LFO value below is that of the block's last step
  constexpr unsigned C = Layout::channels;
  KV_Vix_Channel_State* states[C][kSequenceCount];
  Channel channels[C];
  Output_Tile tiles[C];
  for (unsigned c = 0; c < C; ++c) {
    for (unsigned i = 0; i < kSequenceCount; ++i) states[c][i] = layout.state_of(state, c, i);
    channels[c] = load_channel(states[c]);
    tiles[c].to = layout.slots(c);
  }
  Bank bank = load_bank(coefficients, lfos);
  for (uint32_t j = 0; j < frames; ++j) {
    sweep(bank);
#pragma GCC unroll 2
    for (unsigned c = 0; c < C; ++c) {
      run<Isa, two_stages>(channels[c], layout.input(c, j), bank);
      tiles[c].put(j, channels[c].out);
    }
  }
  for (unsigned c = 0; c < C; ++c) {
    tiles[c].finish(frames / 8 * 8, frames);
    store_channel(channels[c], states[c]);
  }
  store_bank(bank, lfos, swept_coefficient);
}

void KV_Vix_Filter_Bank::clear_filters() {
  for (KV_Vix_Channel_State& s : state) s = KV_Vix_Channel_State{};
  std::fill_n(lfos.lfo_value, kSequenceCount, 0.0);
  std::fill_n(swept_coefficient, kSequenceCount, 0.0f);
}
