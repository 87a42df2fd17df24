#pragma once
// A nonlinear ladder's stages packed for its block loop: lane Channels j + c of
// every vector holds stage j of channel c, one vector each for the low-pass,
// band-pass and high-pass values. Run skewed, the stages of a step do not wait
// on one another (see kv_run_ladder_lanes), so one vector operation updates
// every stage of every channel. Lane by lane the arithmetic is
// KV_Ladder_Stage::step's on KV_Soft_Clipper::clip, to the bit.
//
// Values has 4 lanes per channel: one SSE register for one channel, one AVX
// register for two. Unused lanes (stages N to 3) run on whatever reaches them
// and are never read.

#include <array>

#include "ladder_coefficients.h"
#include "ladder_stage.h"
#include "stage_lanes.h"

template <unsigned Channels, KV_Ladder_Tap tap>
class KV_Ladder_Lanes : public KV_Stage_Lanes<Channels> {
  using Layout = KV_Stage_Lanes<Channels>;

 public:
  static constexpr unsigned max_stages = 4;
  using Values = typename Layout::Values;
  using Stages = std::array<KV_Ladder_Stage, max_stages>;  // of one channel

  // Gathers the state of stages 0 to N - 1 of the channels st[0] to
  // st[Channels - 1] and the coefficients for one block.
  [[gnu::always_inline]] KV_Ladder_Lanes(const Stages* st, unsigned N, const KV_Ladder_Coefficients& c)
      : clipper(c.clipper), f(Layout::broadcast(c.frequency_coefficient)), damping(Layout::broadcast(1.0f)) {
    std::array<float, 4 * Channels> l{}, bp{}, hp{};
    for (unsigned ch = 0; ch < Channels; ++ch) {
      damping[Layout::lane(0, ch)] = c.damping;  // stage 1 alone follows the resonance
      for (unsigned j = 0; j < N; ++j) {
        l[Layout::lane(j, ch)] = st[ch][j].low;
        bp[Layout::lane(j, ch)] = st[ch][j].band;
        hp[Layout::lane(j, ch)] = st[ch][j].high;
      }
    }
    low = __builtin_bit_cast(Values, l);
    band = __builtin_bit_cast(Values, bp);
    high = __builtin_bit_cast(Values, hp);
  }

  // Puts the state of stages 0 to N - 1 back.
  [[gnu::always_inline]] void store(Stages* st, unsigned N) const {
    for (unsigned ch = 0; ch < Channels; ++ch)
      for (unsigned j = 0; j < N; ++j)
        st[ch][j] = {low[Layout::lane(j, ch)], band[Layout::lane(j, ch)], high[Layout::lane(j, ch)]};
  }

  // One step of every stage on its input w, saturated. Returns every stage's tap.
  [[gnu::always_inline]] Values step(Values w) {
    const Values v = clipper.clip(w);
    low = low + f * band;
    high = (v - low) - damping * band;
    band = band + f * high;
    return taps();
  }

  // The same, where only stages from to to - 1 have a sub-sample to work on:
  // the others keep their state.
  [[gnu::always_inline]] Values step(Values w, unsigned from, unsigned to) {
    const auto active = Layout::stages_between(from, to);
    const Values v = clipper.clip(w);
    const Values l = low + f * band;
    const Values h = (v - l) - damping * band;
    const Values bp = band + f * h;
    low = active ? l : low;
    high = active ? h : high;
    band = active ? bp : band;
    return taps();
  }

 private:
  [[gnu::always_inline]] Values taps() const {
    if constexpr (tap == KV_Ladder_Tap::low_pass) return low;
    if constexpr (tap == KV_Ladder_Tap::band_pass) return band;
    return high;
  }

  KV_Clipper_Lanes<Channels> clipper;
  Values f, damping;
  Values low, band, high;
};
