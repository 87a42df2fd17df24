#pragma once
// The scalar block loop of a ladder: n samples of each channel, in place,
// through N stages at twice the rate between the oversampler's filters.
//
// The N stages of a block run skewed: in step t, stage j works on sub-sample
// t - j. Stages hold separate state, so every stage sees exactly the
// sub-samples it would see running each one through stages 1 to N in turn, in
// the same order; but the N recurrences no longer wait on one another, and the
// processor overlaps them.

#include <type_traits>
#include <utility>

#include "ladder_oversampler.h"

// Steps t = 0 to sub_samples + N - 2. Only steps N - 1 to sub_samples - 1 have
// every stage at work; the ones before fill the chain, the ones after drain it.
template <unsigned N, class Step>
void kv_run_skewed_steps(unsigned sub_samples, Step&& step) {
  const unsigned full_from = N - 1;
  const unsigned full_to = sub_samples > full_from ? sub_samples : full_from;
  for (unsigned t = 0; t < full_from; ++t) step(t, std::false_type{});
  for (unsigned t = full_from; t < full_to; ++t) step(t, std::true_type{});
  for (unsigned t = full_to; t < sub_samples + N - 1; ++t) step(t, std::false_type{});
}

// Calls f(ch) for the channels ch = 0 to Channels - 1 in turn, each ch a
// constant, so that every channel's state can stay in registers.
template <unsigned Channels, class F>
[[gnu::always_inline]] inline void kv_for_each_channel(F&& f) {
  [&]<unsigned... ch>(std::integer_sequence<unsigned, ch...>) { (f(std::integral_constant<unsigned, ch>{}), ...); }
  (std::make_integer_sequence<unsigned, Channels>{});
}

// In place on io[0] to io[Channels - 1]: stage(j, channel, w) runs stage j (0
// to N - 1) of one channel on its input w and returns the value it passes on.
template <unsigned N, unsigned Channels, class Stage>
void kv_run_scalar_ladder(KV_Ladder_Oversampler<Channels>& oversampler, float* const* io, unsigned n, Stage&& stage) {
  float in[Channels][N] = {};  // in[ch][j]: the sub-sample of channel ch waiting for stage j
  kv_run_skewed_steps<N>(2 * n, [&](unsigned t, auto all_active) {
    if (t < 2 * n) {
      const bool even = t % 2 == 0;
      kv_for_each_channel<Channels>(
          [&](auto ch) { in[ch][0] = oversampler.interpolate(ch, even ? io[ch][t / 2] : 0.0f); });
    }
    // Last stage first, so that each takes its input before the stage in
    // front of it hands on the next one.
#pragma GCC unroll 4
    for (unsigned r = 0; r < N; ++r) {
      const unsigned j = N - 1 - r;
      if (!all_active && (t < j || t - j >= 2 * n)) continue;
      float y[Channels];
      kv_for_each_channel<Channels>([&](auto ch) { y[ch] = stage(j, ch, in[ch][j]); });
      if (j + 1 < N) {
        kv_for_each_channel<Channels>([&](auto ch) { in[ch][j + 1] = y[ch]; });
      } else {
        float out[Channels];
        kv_for_each_channel<Channels>([&](auto ch) { out[ch] = oversampler.decimate(ch, y[ch]); });
        if ((t - j) % 2 == 1) kv_for_each_channel<Channels>([&](auto ch) { io[ch][(t - j) / 2] = out[ch]; });
      }
    }
  });
}
