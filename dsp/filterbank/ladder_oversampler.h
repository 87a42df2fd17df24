#pragma once
// The oversampling filters of a ladder, whose stages run at twice the sample
// rate: each input sample and then a zero pass through the interpolation
// filter, the stages run on both sub-samples, both results pass through the
// decimation filter and the second is kept. No gain makes up for the inserted
// zero, so the stages see the input at half level. Channels is 1 or 2; each
// filter has one set of coefficients and one history per channel. The block
// loops that step them are in ladder_scalar_scheduler.h and
// ladder_vector_scheduler.h.

#include <array>

#include "core/lowpass_biquad.h"

template <unsigned Channels>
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
    interpolation.set_cutoff(rate * 0.25f);
    interpolation.set_q(0.95f);
    decimation.set_cutoff(rate * 0.25f);
    decimation.set_q(0.95f);
  }

  // Hands both filters the (new) oversampled period and clears their history.
  void reset(float oversampled_period) {
    interpolation.set_period(oversampled_period);
    decimation.set_period(oversampled_period);
    up = {};
    down = {};
  }

  // One sub-sample of one channel through the interpolation or the decimation filter.
  float interpolate(unsigned channel, float x) { return up[channel].step(interpolation, x); }
  float decimate(unsigned channel, float y) { return down[channel].step(decimation, y); }

  const KV_LowPass_BiQuad_Coefficients& interpolation_coefficients() const { return interpolation; }
  const KV_LowPass_BiQuad_Coefficients& decimation_coefficients() const { return decimation; }
  // The histories of channels 0 to Channels - 1, for a loop that steps them itself.
  KV_LowPass_BiQuad_History* interpolation_histories() { return up.data(); }
  KV_LowPass_BiQuad_History* decimation_histories() { return down.data(); }

 private:
  KV_LowPass_BiQuad_Coefficients interpolation;
  KV_LowPass_BiQuad_Coefficients decimation;
  std::array<KV_LowPass_BiQuad_History, Channels> up{}, down{};  // of the interpolation and the decimation filter
};
