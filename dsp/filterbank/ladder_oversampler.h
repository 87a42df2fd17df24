#pragma once
// Runs a ladder's core at twice the sample rate: each input sample and then a
// zero pass through the interpolation filter, the core runs on both sub-samples,
// both results pass through the decimation filter and the second is kept. No
// gain makes up for the inserted zero, so the core sees the input at half level.
// BiQuad is KV_LowPass_BiQuad_Mono or KV_LowPass_BiQuad_Stereo.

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

  // Mono: core(float u) -> float.
  template <class Core>
  float process(float x, Core&& core) {
    float u1, u2, y;
    interpolation.process_sample(&u1, x);
    interpolation.process_sample(&u2, 0.0f);
    const float y1 = core(u1);
    const float y2 = core(u2);
    decimation.process_sample(&y, y1);
    decimation.process_sample(&y, y2);
    return y;
  }

  // Stereo: core(float& left, float& right) replaces both sub-samples in place.
  template <class Core>
  void process(float& left, float& right, Core&& core) {
    float l1, r1, l2, r2;
    interpolation.process_sample(&l1, &r1, left, right);
    interpolation.process_sample(&l2, &r2, 0.0f, 0.0f);
    core(l1, r1);
    core(l2, r2);
    decimation.process_sample(&left, &right, l1, r1);
    decimation.process_sample(&left, &right, l2, r2);
  }

  const BiQuad& interpolation_biquad() const { return interpolation; }
  const BiQuad& decimation_biquad() const { return decimation; }

 private:
  BiQuad interpolation;
  BiQuad decimation;
};
