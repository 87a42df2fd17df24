#pragma once
// The filter bank's block loop with the eight slots side by side: lane i of
// every vector is slot i. One vector of doubles steps the eight LFOs, one of
// floats each filter value of one channel. Lane by lane the arithmetic is the
// one-slot step's, in the same order, to the bit. Only vix_filter_bank.cpp
// includes this: the functions inline into a block loop compiled once per
// instruction set.

#include <cstdint>

#include "core/lane_memory.h"
#include "vix_filter_bank.h"

#if KV_HAS_AVX2_PATH
#include <immintrin.h>
#endif

namespace kv_vix_lanes {

using Floats = float __attribute__((vector_size(32)));
using Masks = uint32_t __attribute__((vector_size(32)));
using Doubles = double __attribute__((vector_size(32)));  // half of the slots: 0 to 3, or 4 to 7
using Quad = float __attribute__((vector_size(16)));

// Bounds every stored filter value: with little damping a swept coefficient
// pumps energy into the filter faster than the damping takes it out. Far
// above any useful level (+48 dB over full scale) and low enough that eight
// slots of two stages stay below 1e4 for input within full scale.
constexpr float kStateBound = 256.0f;

using kv_lanes::load;
using kv_lanes::store;

// max(-bound, x) then min(bound, .) in place: a NaN, -0 and every value
// within the bound pass as they are, as with a test on the magnitude. One
// instruction each way, with the instructions of the block loop's set.
struct Baseline {
  [[gnu::always_inline]] static void bound(Floats& x) {
#if KV_HAS_AVX2_PATH
    const __m128 low = _mm_set1_ps(-kStateBound), high = _mm_set1_ps(kStateBound);
    __m128 half[2];
    store(half, x);
    for (__m128& h : half) h = _mm_min_ps(high, _mm_max_ps(low, h));
    x = load<Floats>(half);
#else
    const Floats low = Floats{} - kStateBound, high = Floats{} + kStateBound;
    x = low > x ? low : x;
    x = high < x ? high : x;
#endif
  }
};

#if KV_HAS_AVX2_PATH
struct Avx2 {
  // Inlined by the flattened AVX2 block loop, whose instructions it needs.
  // The lanes come by reference: a caller compiled without AVX (the generic
  // steps around it, before they are inlined) passes no vector by value.
  [[gnu::target("avx2")]] static void bound(Floats& x) {
    const __m256 low = _mm256_set1_ps(-kStateBound), high = _mm256_set1_ps(kStateBound);
    x = (Floats)_mm256_min_ps(high, _mm256_max_ps(low, (__m256)x));
  }
};
#endif

// The filter values of one channel's eight slots.
struct Channel {
  Floats low1, band1, low2, band2, out;
};

// What stays fixed over a block, and the LFOs, whose doubles take two
// vectors: slots 0 to 3, then 4 to 7.
struct Bank {
  Doubles two_cos[2], y1[2], y2[2];
  Floats amplitude, centre, damping_1, damping_2, f;
  Masks tap_low, tap_band, tap_high;
};

// The swept coefficients f are left for sweep to set.
[[gnu::always_inline]] inline Bank load_bank(const KV_Vix_Slot_Coefficients& c, const KV_Vix_Lfos& l) {
  Bank b;
  for (unsigned h = 0; h < 2; ++h) {
    b.two_cos[h] = load<Doubles>(l.lfo_two_cos + 4 * h);
    b.y1[h] = load<Doubles>(l.lfo_y1 + 4 * h);
    b.y2[h] = load<Doubles>(l.lfo_y2 + 4 * h);
  }
  b.amplitude = load<Floats>(c.sweep_amplitude);
  b.centre = load<Floats>(c.centre);
  b.damping_1 = load<Floats>(c.damping_1);
  b.damping_2 = load<Floats>(c.damping_2);
  b.tap_low = load<Masks>(c.tap.low);
  b.tap_band = load<Masks>(c.tap.band);
  b.tap_high = load<Masks>(c.tap.high);
  return b;
}

// After a step, the LFO value is y1.
[[gnu::always_inline]] inline void store_bank(const Bank& b, KV_Vix_Lfos& l, float* swept) {
  for (unsigned h = 0; h < 2; ++h) {
    store(l.lfo_y1 + 4 * h, b.y1[h]);
    store(l.lfo_y2 + 4 * h, b.y2[h]);
    store(l.lfo_value + 4 * h, b.y1[h]);
  }
  store(swept, b.f);
}

// One LFO step and the swept coefficients it gives.
[[gnu::always_inline]] inline void sweep(Bank& b) {
  Quad y[2];
  for (unsigned h = 0; h < 2; ++h) {
    const Doubles v = b.two_cos[h] * b.y1[h] - b.y2[h];
    b.y2[h] = b.y1[h];
    b.y1[h] = v;
    y[h] = __builtin_convertvector(v, Quad);
  }
  const Floats value = __builtin_shufflevector(y[0], y[1], 0, 1, 2, 3, 4, 5, 6, 7);
  b.f = value * b.amplitude + b.centre;
}

// One Chamberlain stage on input u: the new low, then high from the new low
// and the old band, then the new band. Gives the value each slot's type taps.
template <class Isa>
[[gnu::always_inline]] inline Floats stage(Floats& low, Floats& band, Floats u, Floats q, const Bank& b) {
  low = b.f * band + low;
  const Floats high = u - low - q * band;
  band = b.f * high + band;
  Isa::bound(low);
  Isa::bound(band);
  const Masks bits = ((Masks)low & b.tap_low) | ((Masks)band & b.tap_band) | ((Masks)high & b.tap_high);
  return (Floats)bits;
}

// Every slot of one channel on its input u (one input per lane).
template <class Isa, bool two_stages>
[[gnu::always_inline]] inline void run(Channel& s, Floats u, const Bank& b) {
  const Floats stage1 = stage<Isa>(s.low1, s.band1, u, b.damping_1, b);
  if constexpr (two_stages)
    s.out = stage<Isa>(s.low2, s.band2, stage1, b.damping_2, b);
  else
    s.out = stage1;
}

// Gathers a channel's filter values: lane i from from[i]'s slot i. The
// outputs are left for run to set.
[[gnu::always_inline]] inline Channel load_channel(const KV_Vix_Channel_State* const* from) {
  Channel c;
  float* to[] = {reinterpret_cast<float*>(&c.low1), reinterpret_cast<float*>(&c.band1),
                 reinterpret_cast<float*>(&c.low2), reinterpret_cast<float*>(&c.band2)};
  for (unsigned i = 0; i < kSequenceCount; ++i) {
    const KV_Vix_Channel_State& s = *from[i];
    to[0][i] = s.low1[i];
    to[1][i] = s.band1[i];
    to[2][i] = s.low2[i];
    to[3][i] = s.band2[i];
  }
  return c;
}

// Puts lane i back into into[i]'s slot i.
[[gnu::always_inline]] inline void store_channel(const Channel& c, KV_Vix_Channel_State* const* into) {
  for (unsigned i = 0; i < kSequenceCount; ++i) {
    KV_Vix_Channel_State& s = *into[i];
    s.low1[i] = c.low1[i];
    s.band1[i] = c.band1[i];
    s.low2[i] = c.low2[i];
    s.band2[i] = c.band2[i];
    s.out[i] = c.out[i];
  }
}

// 4 x 4 floats turned about their diagonal.
[[gnu::always_inline]] inline void transpose(Quad& r0, Quad& r1, Quad& r2, Quad& r3) {
  const Quad t0 = __builtin_shufflevector(r0, r1, 0, 4, 1, 5);
  const Quad t1 = __builtin_shufflevector(r2, r3, 0, 4, 1, 5);
  const Quad t2 = __builtin_shufflevector(r0, r1, 2, 6, 3, 7);
  const Quad t3 = __builtin_shufflevector(r2, r3, 2, 6, 3, 7);
  r0 = __builtin_shufflevector(t0, t1, 0, 1, 4, 5);
  r1 = __builtin_shufflevector(t0, t1, 2, 3, 6, 7);
  r2 = __builtin_shufflevector(t2, t3, 0, 1, 4, 5);
  r3 = __builtin_shufflevector(t2, t3, 2, 3, 6, 7);
}

// Collects the slots' outputs of eight frames, frame by frame, and writes them
// to the slot buffers slot by slot, as runs of four frames.
struct Output_Tile {
  // The outputs of frame j; a full tile goes out after its eighth frame.
  [[gnu::always_inline]] void put(uint32_t j, Floats out) {
    store(rows[j % 8], out);
    if (j % 8 == 7) write_full(j - 7);
  }
  // The frames of a block's last, partial tile, from `first` to frames - 1.
  [[gnu::always_inline]] void finish(uint32_t first, uint32_t frames) const {
    for (uint32_t j = first; j < frames; ++j)
      for (unsigned i = 0; i < kSequenceCount; ++i) to[i][j] = rows[j - first][i];
  }
  [[gnu::always_inline]] void write_full(uint32_t first) {
#pragma GCC unroll 2
    for (unsigned half = 0; half < 2; ++half)
#pragma GCC unroll 2
      for (unsigned frames = 0; frames < 8; frames += 4) {
        Quad q[4];
#pragma GCC unroll 4
        for (unsigned r = 0; r < 4; ++r) q[r] = load<Quad>(&rows[frames + r][4 * half]);
        transpose(q[0], q[1], q[2], q[3]);
#pragma GCC unroll 4
        for (unsigned r = 0; r < 4; ++r) store(to[4 * half + r] + first + frames, q[r]);
      }
  }

  float* const* to = nullptr;                 // slot i's buffer: to[i]
  alignas(32) float rows[8][kSequenceCount];  // rows[j % 8][i]: slot i at frame j
};

}  // namespace kv_vix_lanes
