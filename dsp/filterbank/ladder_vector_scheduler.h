#pragma once
// The vector block loop of a ladder: packed stages of C channels, n samples
// each, in place at twice the rate between the oversampler's filters, which
// run in vector lanes as well.
//
// The N stages of a block run skewed: in step t, stage j works on sub-sample
// t - 1 - skew j. Its input is what stage j - 1 returned skew steps before, so
// that the long path through the clipper and across the stages spans skew
// steps and the recurrence of each stage alone sets the pace. Stages hold
// separate state, so every stage sees exactly the sub-samples it would see
// running each one through stages 1 to N in turn, in the same order. The
// interpolation filter hands stage 1 the sub-sample of the step before. The
// decimation filter takes the last stage's output of skew steps before, in the
// same vector operations as the interpolation filter, and so adds nothing to
// that longest path.

#include <type_traits>

#include "ladder_oversampler.h"
#include "lane_types.h"
#include "oversampler_lanes.h"

// Channels first to first + C - 1 of the oversampler, C = Lanes::channels, in
// place on io[0] to io[C - 1]: in each step, lanes.step(in) (or lanes.step(in,
// from, to) while the chain fills and drains, with stages from to to - 1 at
// work) runs every stage on its input and returns their outputs.
template <unsigned N, unsigned skew, class Lanes, unsigned Channels>
[[gnu::always_inline]] inline void kv_run_ladder_lanes(KV_Ladder_Oversampler<Channels>& oversampler, float* const* io,
                                                       unsigned n, Lanes& lanes, unsigned first) {
  constexpr unsigned C = Lanes::channels;
  if (n == 0) return;
  constexpr unsigned delay = 1 + skew * N;  // steps from interpolating a sub-sample to decimating it
  using Values = typename Lanes::Values;
  const unsigned sub_samples = 2 * n;
  KV_LowPass_BiQuad_History* const up = oversampler.interpolation_histories() + first;
  KV_LowPass_BiQuad_History* const down = oversampler.decimation_histories() + first;
  KV_Oversampler_Lanes<C> filters(oversampler.interpolation_coefficients(), oversampler.decimation_coefficients(), up,
                                  down);
  Values older[skew] = {};       // the stages' outputs of the last skew steps, latest first
  KV_Four_Lanes interpolated{};  // the interpolation filter's output of the step before
  auto step = [&](unsigned t, auto all_active) __attribute__((always_inline)) {
    KV_Four_Lanes in = Lanes::template last_stage<N>(older[skew - 1]);
    for (unsigned ch = 0; ch < C; ++ch) in[ch] = t % 2 == 0 && t < sub_samples ? io[ch][t / 2] : 0.0f;
    KV_Four_Lanes filtered;
    if constexpr (all_active) {
      filtered = filters.step(in);
    } else {
      filtered = filters.step(in, t < sub_samples, t >= delay);
    }
    // Both sub-samples of a frame are written; the second, written last, stays.
    if (all_active || t >= delay)
      for (unsigned ch = 0; ch < C; ++ch) io[ch][(t - delay) / 2] = filtered[C + ch];
    const Values stage_in = Lanes::inputs(older[skew - 1], interpolated);
    interpolated = filtered;
    Values out;
    if constexpr (all_active) {
      out = lanes.step(stage_in);
    } else {
      const unsigned from = t <= sub_samples ? 0 : (t - 1 - sub_samples) / skew + 1;
      const unsigned to = t == 0 ? 0 : (t - 1) / skew + 1 < N ? (t - 1) / skew + 1 : N;
      out = lanes.step(stage_in, from, to);
    }
    for (unsigned i = skew - 1; i > 0; --i) older[i] = older[i - 1];
    older[0] = out;
  };
  // Steps delay to sub_samples - 1 have every stage and both filters at work.
  // Step sub_samples, the last of stage 1, keeps the stages' high-pass values,
  // like every step that ends the block of a later stage.
  const unsigned full_to = sub_samples > delay ? sub_samples : delay;
  for (unsigned t = 0; t < delay; ++t) step(t, std::false_type{});
  for (unsigned t = delay; t < full_to; ++t) step(t, std::true_type{});
  for (unsigned t = full_to; t < sub_samples + delay; ++t) step(t, std::false_type{});
  filters.store(up, down);
}
