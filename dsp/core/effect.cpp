/*
 * Keeps an effect's sample period and derived rates, and supplies the default sample-by-sample
 * block loops. A new period is stored before update_for_sample_period runs, so that hook sees the
 * new fields; reset follows even when the period was refused.
 */
#include "effect.h"

#include <cmath>

KV_Effect_Timing::KV_Effect_Timing(float sample_period)
    : oversampled_rate(1.0f / sample_period),
      oversampled_period(sample_period / 1.0f),
      rate(1.0f / sample_period),
      period(sample_period),
      oversampling_factor(1.0f) {}

bool KV_Effect_Timing::store_period(float T) {
  if (!(std::isfinite(T) && T > 0.0f) || T == period) return false;
  period = T;
  rate = 1.0f / T;
  // With a factor of 2, T = 1/48000 s gives an oversampled rate of 96 kHz.
  oversampled_period = T / oversampling_factor;
  oversampled_rate = (1.0f / T) * oversampling_factor;
  return true;
}

void KV_Effect_Mono::set_sample_period(float sample_period) {
  if (store_period(sample_period)) update_for_sample_period();
  reset();
}

void KV_Effect_Mono::process_block(float* io, unsigned n) {
  for (unsigned i = 0; i < n; ++i) process_sample(io + i);
}

void KV_Effect_Stereo::set_sample_period(float sample_period) {
  if (store_period(sample_period)) update_for_sample_period();
  reset();
}

void KV_Effect_Stereo::process_block(float* left, float* right, unsigned n) {
  for (unsigned i = 0; i < n; ++i) process_sample(left + i, right + i);
}
