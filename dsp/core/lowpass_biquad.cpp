#include "lowpass_biquad.h"

#include <cmath>
#include <numbers>

#include "change_test.h"

KV_LowPass_BiQuad_Coefficients::KV_LowPass_BiQuad_Coefficients(float T) : period(T), cutoff(10000.0f), Q(0.5f) {
  compute();
}

void KV_LowPass_BiQuad_Coefficients::compute() {
  // A cutoff at or above half the filter's rate puts the poles outside the unit
  // circle (the sub-octave's 5000 Hz at a base rate below 5 kHz): a cutoff above
  // 0.45 of the rate, NaN included, is taken as that, which leaves every cutoff
  // the effects ask for at base rates from 5.6 kHz as it is.
  constexpr double kHighestW = 2.0 * std::numbers::pi * 0.45;
  const double w_asked = 2.0 * std::numbers::pi * static_cast<double>(period) * static_cast<double>(cutoff);
  const float w = static_cast<float>(w_asked <= kHighestW ? w_asked : kHighestW);
  sin_w = sinf(w);
  cos_w = cosf(w);
  alpha = static_cast<float>(static_cast<double>(sin_w) / (static_cast<double>(Q) * 2.0));
  b0 = (1.0f - cos_w) * 0.5f;
  b1 = 1.0f - cos_w;
  b2 = b0;
  a0 = alpha + 1.0f;
  a1 = cos_w * -2.0f;
  a2 = 1.0f - alpha;
  inverse_a0 = 1.0f / (alpha + 1.0f);
  na1 = a1 * inverse_a0;
  na2 = inverse_a0 * (1.0f - alpha);
  nb0 = b0 * inverse_a0;
  nb1 = (1.0f - cos_w) * inverse_a0;
  nb2 = b0 * inverse_a0;
}

void KV_LowPass_BiQuad_Coefficients::set_cutoff(float Hz) {
  if (kv_same_or_nan(Hz, cutoff)) return;
  cutoff = Hz;
  compute();
}

// Q below 0.0001 (or not a number) would make alpha infinite.
void KV_LowPass_BiQuad_Coefficients::set_q(float new_q) {
  const float q = static_cast<double>(new_q) >= 0.0001 ? new_q : 0.0001f;
  if (kv_same_or_nan(q, Q)) return;
  Q = q;
  alpha = static_cast<float>(static_cast<double>(sin_w) / (static_cast<double>(q) * 2.0));
  a0 = alpha + 1.0f;
  a2 = 1.0f - alpha;
  inverse_a0 = 1.0f / a0;
  na1 = a1 * inverse_a0;
  na2 = a2 * inverse_a0;
  nb0 = b0 * inverse_a0;
  nb1 = b1 * inverse_a0;
  nb2 = b2 * inverse_a0;
}

void KV_LowPass_BiQuad_Coefficients::set_period(float T) {
  if (kv_same_or_nan(T, period)) return;
  period = T;
  compute();
}

template <unsigned channels>
void KV_LowPass_BiQuad_Base<channels>::set_sample_period(float T) {
  c.set_period(T);
  for (auto& history : h) history = {};
}

template class KV_LowPass_BiQuad_Base<1>;
template class KV_LowPass_BiQuad_Base<2>;

void KV_LowPass_BiQuad_Mono::process_block(float* io, unsigned n) {
  for (unsigned i = 0; i < n; ++i) io[i] = h[0].step(c, io[i]);
}

void KV_LowPass_BiQuad_Stereo::process_block(float* io_left, float* io_right, unsigned n) {
  for (unsigned i = 0; i < n; ++i) {
    io_left[i] = h[0].step(c, io_left[i]);
    io_right[i] = h[1].step(c, io_right[i]);
  }
}
