#pragma once
// A formant ladder's stages packed for its block loop: lane Channels j + c of
// every vector holds stage j of channel c, and one vector per band holds each
// of its low-pass, band-pass and high-pass values. Run skewed, the stages of a
// step do not wait on one another (see kv_run_ladder_lanes), so
// one vector operation updates the same band of every stage of every channel.
// Lane by lane the arithmetic is the scalar stage's, to the bit.
//
// Values has 4 lanes per channel: one SSE register for one channel, one AVX
// register for two. Unused lanes (stages N to 3) run on whatever reaches them
// and are never read.

#include <array>
#include <bit>
#include <cstdint>

#include "formant_stage.h"
#include "ladder_coefficients.h"
#include "lane_types.h"

template <unsigned Channels, KV_Formant_Tap tap>
class KV_Formant_Lanes {
 public:
  static constexpr unsigned channels = Channels;
  static constexpr unsigned max_stages = 4;
  using Values = typename KV_Lane_Types<Channels>::Values;
  using Channel_Values = KV_Four_Lanes;                     // channel c in lane c
  using Stages = std::array<KV_Formant_Stage, max_stages>;  // of one channel

  // Gathers the state of stages 0 to N - 1 of the channels st[0] to
  // st[Channels - 1] and the coefficients for one block.
  [[gnu::always_inline]] KV_Formant_Lanes(const Stages* st, unsigned N, const KV_Formant_Coefficients& c) {
    const KV_Soft_Clipper& clipper = c.clipper;
    a = broadcast(clipper.coeff_a());
    b = broadcast(clipper.coeff_b());
    c3 = broadcast(clipper.coeff_c());
    knee = broadcast(clipper.knee());
    for (unsigned k = 0; k < 3; ++k) f[k] = broadcast(c.coefficient[k]);
    damping = broadcast(1.0f);  // stage 1 alone follows the resonance
    std::array<float, 4 * Channels> l[3]{}, bp[3]{}, hp[3]{};
    for (unsigned ch = 0; ch < Channels; ++ch) {
      damping[lane(0, ch)] = c.damping;
      for (unsigned j = 0; j < N; ++j)
        for (unsigned k = 0; k < 3; ++k) {
          l[k][lane(j, ch)] = st[ch][j].low[k];
          bp[k][lane(j, ch)] = st[ch][j].band[k];
          hp[k][lane(j, ch)] = st[ch][j].high[k];
        }
    }
    for (unsigned k = 0; k < 3; ++k) {
      low[k] = __builtin_bit_cast(Values, l[k]);
      band[k] = __builtin_bit_cast(Values, bp[k]);
      high[k] = __builtin_bit_cast(Values, hp[k]);
    }
  }

  // Puts the state of stages 0 to N - 1 back.
  [[gnu::always_inline]] void store(Stages* st, unsigned N) const {
    for (unsigned ch = 0; ch < Channels; ++ch)
      for (unsigned j = 0; j < N; ++j)
        for (unsigned k = 0; k < 3; ++k) {
          st[ch][j].low[k] = low[k][lane(j, ch)];
          st[ch][j].band[k] = band[k][lane(j, ch)];
          st[ch][j].high[k] = high[k][lane(j, ch)];
        }
  }

  // The inputs of a step: x for stage 1 and, for stage j + 1, out of stage j.
  [[gnu::always_inline]] static Values inputs(Values out, Channel_Values x) {
    if constexpr (Channels == 1) {
      return __builtin_shufflevector(out, x, 4, 0, 1, 2);
    } else {
      const Values shifted = __builtin_shufflevector(out, out, 0, 1, 0, 1, 2, 3, 4, 5);
      const Values x_twice = __builtin_shufflevector(x, x, 0, 1, 2, 3, 0, 1, 2, 3);
      return __builtin_shufflevector(shifted, x_twice, 8, 9, 2, 3, 4, 5, 6, 7);
    }
  }

  // Stage N's outputs: lane c and lane Channels + c hold channel c's.
  template <unsigned N>
  [[gnu::always_inline]] static Channel_Values last_stage(Values out) {
    if constexpr (Channels == 1) {
      return __builtin_shufflevector(out, out, N - 1, N - 1, N - 1, N - 1);
    } else {
      return __builtin_shufflevector(out, out, 2 * N - 2, 2 * N - 1, 2 * N - 2, 2 * N - 1);
    }
  }

  // One step of every stage on its input w, saturated. Returns every stage's
  // tap. Leaves the high-pass values behind, for a loop that ends with the step
  // below.
  [[gnu::always_inline]] Values step(Values w) {
    const Values v = clip(w);
#pragma GCC unroll 3
    for (unsigned k = 0; k < 3; ++k) {
      low[k] = low[k] + f[k] * band[k];
      const Values h = (v - low[k]) - damping * band[k];
      band[k] = h * f[k] + band[k];
    }
    return taps();
  }

  // The same, where only stages from to to - 1 have a sub-sample to work on:
  // the others keep their state.
  [[gnu::always_inline]] Values step(Values w, unsigned from, unsigned to) {
    const Mask stage = stage_of_lane();
    const Mask active = (stage >= static_cast<std::int32_t>(from)) & (stage < static_cast<std::int32_t>(to));
    const Values v = clip(w);
#pragma GCC unroll 3
    for (unsigned k = 0; k < 3; ++k) {
      const Values l = low[k] + f[k] * band[k];
      const Values h = (v - l) - damping * band[k];
      const Values bp = h * f[k] + band[k];
      low[k] = active ? l : low[k];
      high[k] = active ? h : high[k];
      band[k] = active ? bp : band[k];
    }
    return taps();
  }

 private:
  using Mask = typename KV_Lane_Types<Channels>::Mask;

  static constexpr unsigned lane(unsigned stage, unsigned channel) { return Channels * stage + channel; }

  [[gnu::always_inline]] static Values broadcast(float x) { return Values{} + x; }

  [[gnu::always_inline]] static Mask stage_of_lane() {
    if constexpr (Channels == 1) {
      return Mask{0, 1, 2, 3};
    } else {
      return Mask{0, 0, 1, 1, 2, 2, 3, 3};
    }
  }

  // KV_Soft_Clipper::clip, lane by lane: the cubic of min(|x|, knee) with the
  // sign of x.
  [[gnu::always_inline]] Values clip(Values x) const {
    constexpr std::int32_t sign = std::bit_cast<std::int32_t>(0x80000000u);
    const Mask bits = __builtin_bit_cast(Mask, x);
    const Values magnitude = __builtin_bit_cast(Values, bits & ~sign);
    const Values m = knee < magnitude ? knee : magnitude;  // std::min(|x|, knee)
    const Values y = ((a * m + b) * m + c3) * m;
    return __builtin_bit_cast(Values, (__builtin_bit_cast(Mask, y) & ~sign) | (bits & sign));
  }

  [[gnu::always_inline]] Values taps() const {
    const Values first = tap == KV_Formant_Tap::band_pass ? band[0] : low[0];
    return (first + band[1]) + band[2];
  }

  Values low[3]{}, band[3]{}, high[3]{};
  Values f[3];
  Values damping;
  Values a, b, c3, knee;  // the clipper's cubic and knee
};
