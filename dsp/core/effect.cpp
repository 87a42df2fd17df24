#include "effect.h"

#include <cmath>

namespace {

// Stores a new period T and the fields derived from it with oversampling factor k.
// Returns false, storing nothing, when T is the stored period or not a positive
// finite number.
bool store_period(float T, float k, float& period, float& rate, float& oversampled_period, float& oversampled_rate) {
  if (!(std::isfinite(T) && T > 0.0f) || T == period) return false;
  period = T;
  rate = 1.0f / T;
  oversampled_period = T / k;
  oversampled_rate = (1.0f / T) * k;
  return true;
}

}  // namespace

KV_Effect_Mono::KV_Effect_Mono(float sample_period)
    : oversampled_rate(1.0f / sample_period),
      oversampled_period(sample_period / 1.0f),
      rate(1.0f / sample_period),
      period(sample_period),
      oversampling_factor(1.0f) {}

void KV_Effect_Mono::set_sample_period(float sample_period) {
  if (store_period(sample_period, oversampling_factor, period, rate, oversampled_period, oversampled_rate))
    update_for_sample_period();
  reset();
}

void KV_Effect_Mono::process_block(float* io, unsigned n) {
  for (unsigned i = 0; i < n; ++i) process_sample(io + i);
}

KV_Effect_Stereo::KV_Effect_Stereo(float sample_period)
    : oversampled_rate(1.0f / sample_period),
      oversampled_period(sample_period / 1.0f),
      rate(1.0f / sample_period),
      period(sample_period),
      oversampling_factor(1.0f) {}

void KV_Effect_Stereo::set_sample_period(float sample_period) {
  if (store_period(sample_period, oversampling_factor, period, rate, oversampled_period, oversampled_rate))
    update_for_sample_period();
  reset();
}

void KV_Effect_Stereo::process_block(float* left, float* right, unsigned n) {
  for (unsigned i = 0; i < n; ++i) process_sample(left + i, right + i);
}
