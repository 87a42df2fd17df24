#pragma once
// Runs a ladder's stages at twice the sample rate: each input sample and then a
// zero pass through the interpolation filter, the stages run on both
// sub-samples, both results pass through the decimation filter and the second
// is kept. No gain makes up for the inserted zero, so the stages see the input
// at half level. BiQuad is KV_LowPass_BiQuad_Mono or KV_LowPass_BiQuad_Stereo.
//
// The N stages of a block run skewed by one sub-sample each: in step t, stage j
// works on sub-sample t - j. Stages hold separate state, so every stage sees
// exactly the sub-samples it would see running each one through stages 1 to N
// in turn, in the same order; but the N recurrences no longer wait on one
// another, and the processor overlaps them.

#include <type_traits>

#include "core/lowpass_biquad.h"

template <class BiQuad>
class KV_Ladder_Oversampler {
 public:
  // oversampled_period: T / 2; rate: the base rate 1 / T.
  KV_Ladder_Oversampler(float oversampled_period, float rate)
      : interpolation(oversampled_period), decimation(oversampled_period) {
    set_base_rate(rate);
  }

  // Both filters at a quarter of the base rate, Q 0.95: they keep the audio band
  // and stop the images around the base rate. Leaves their period alone.
  void set_base_rate(float rate) {
    interpolation.set_frequency(rate * 0.25f);
    interpolation.set_q(0.95f);
    decimation.set_frequency(rate * 0.25f);
    decimation.set_q(0.95f);
  }

  // Hands both filters the (new) oversampled period and clears their history.
  void reset(float oversampled_period) {
    interpolation.set_sample_period(oversampled_period);
    decimation.set_sample_period(oversampled_period);
  }

  // Mono, in place: stage(j, w) runs stage j (0 to N - 1) on its input w and
  // returns the value it passes on.
  template <unsigned N, class Stage>
  void run(float* io, unsigned n, Stage&& stage) {
    float in[N] = {};  // in[j]: the sub-sample waiting for stage j
    run_steps<N>(2 * n, [&](unsigned t, auto all_active) {
      if (t < 2 * n) interpolation.process_sample(&in[0], t % 2 == 0 ? io[t / 2] : 0.0f);
      // Last stage first, so that each takes its input before the stage in
      // front of it hands on the next one.
#pragma GCC unroll 4
      for (unsigned r = 0; r < N; ++r) {
        const unsigned j = N - 1 - r;
        if (!all_active && (t < j || t - j >= 2 * n)) continue;
        const float y = stage(j, in[j]);
        if (j + 1 < N) {
          in[j + 1] = y;
        } else {
          float out;
          decimation.process_sample(&out, y);
          if ((t - j) % 2 == 1) io[(t - j) / 2] = out;
        }
      }
    });
  }

  // Stereo, in place: stage(j, channel, w) as above, channel 0 left, 1 right.
  template <unsigned N, class Stage>
  void run(float* left, float* right, unsigned n, Stage&& stage) {
    float in_left[N] = {}, in_right[N] = {};
    run_steps<N>(2 * n, [&](unsigned t, auto all_active) {
      if (t < 2 * n) {
        const bool even = t % 2 == 0;
        interpolation.process_sample(&in_left[0], &in_right[0], even ? left[t / 2] : 0.0f,
                                     even ? right[t / 2] : 0.0f);
      }
#pragma GCC unroll 4
      for (unsigned r = 0; r < N; ++r) {
        const unsigned j = N - 1 - r;
        if (!all_active && (t < j || t - j >= 2 * n)) continue;
        const float y_left = stage(j, 0u, in_left[j]);
        const float y_right = stage(j, 1u, in_right[j]);
        if (j + 1 < N) {
          in_left[j + 1] = y_left;
          in_right[j + 1] = y_right;
        } else {
          float out_left, out_right;
          decimation.process_sample(&out_left, &out_right, y_left, y_right);
          if ((t - j) % 2 == 1) {
            left[(t - j) / 2] = out_left;
            right[(t - j) / 2] = out_right;
          }
        }
      }
    });
  }

  const BiQuad& interpolation_biquad() const { return interpolation; }
  const BiQuad& decimation_biquad() const { return decimation; }

 private:
  // Steps t = 0 to sub_samples + N - 2. Only steps N - 1 to sub_samples - 1 have
  // every stage at work; the ones before fill the chain, the ones after drain it.
  template <unsigned N, class Step>
  static void run_steps(unsigned sub_samples, Step&& step) {
    const unsigned full_from = N - 1;
    const unsigned full_to = sub_samples > full_from ? sub_samples : full_from;
    for (unsigned t = 0; t < full_from; ++t) step(t, std::false_type{});
    for (unsigned t = full_from; t < full_to; ++t) step(t, std::true_type{});
    for (unsigned t = full_to; t < sub_samples + N - 1; ++t) step(t, std::false_type{});
  }

  BiQuad interpolation;
  BiQuad decimation;
};
