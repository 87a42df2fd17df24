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

#include "formant_stage.h"
#include "ladder_coefficients.h"
#include "stage_lanes.h"

template <unsigned Channels, KV_Formant_Tap tap>
class KV_Formant_Lanes : public KV_Stage_Lanes<Channels> {
  using Layout = KV_Stage_Lanes<Channels>;

 public:
  static constexpr unsigned max_stages = 4;
  using Values = typename Layout::Values;
  using Stages = std::array<KV_Formant_Stage, max_stages>;  // of one channel

  // Gathers the state of stages 0 to N - 1 of the channels st[0] to
  // st[Channels - 1] and the coefficients for one block.
  [[gnu::always_inline]] KV_Formant_Lanes(const Stages* st, unsigned N, const KV_Formant_Coefficients& c)
      : clipper(c.clipper), damping(Layout::broadcast(1.0f)) {
    for (unsigned k = 0; k < 3; ++k) f[k] = Layout::broadcast(c.coefficient[k]);
    std::array<float, 4 * Channels> l[3]{}, bp[3]{}, hp[3]{};
    for (unsigned ch = 0; ch < Channels; ++ch) {
      damping[Layout::lane(0, ch)] = c.damping;  // stage 1 alone follows the resonance
      for (unsigned j = 0; j < N; ++j)
        for (unsigned k = 0; k < 3; ++k) {
          l[k][Layout::lane(j, ch)] = st[ch][j].low[k];
          bp[k][Layout::lane(j, ch)] = st[ch][j].band[k];
          hp[k][Layout::lane(j, ch)] = st[ch][j].high[k];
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
          st[ch][j].low[k] = low[k][Layout::lane(j, ch)];
          st[ch][j].band[k] = band[k][Layout::lane(j, ch)];
          st[ch][j].high[k] = high[k][Layout::lane(j, ch)];
        }
  }

  // One step of every stage on its input w, saturated. Returns every stage's
  // tap. Leaves the high-pass values behind, for a loop that ends with the step
  // below.
  [[gnu::always_inline]] Values step(Values w) {
    const Values v = clipper.clip(w);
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
    const auto active = Layout::stages_between(from, to);
    const Values v = clipper.clip(w);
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
  [[gnu::always_inline]] Values taps() const {
    const Values first = tap == KV_Formant_Tap::band_pass ? band[0] : low[0];
    return (first + band[1]) + band[2];
  }

  Values low[3]{}, band[3]{}, high[3]{};
  KV_Clipper_Lanes<Channels> clipper;
  Values f[3];
  Values damping;
};
