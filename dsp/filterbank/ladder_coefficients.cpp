/*
 * Turns resonance and frequencies in Hz into the damping and frequency coefficients the stages run
 * on. The setters keep the raw parameter beside the derived value, so a change of period can
 * rebuild the coefficients from it. Damping does not depend on the period and stays as it is.
 */
#include "ladder_coefficients.h"

#include <numbers>

#include "core/change_test.h"
#include "ladder_stage.h"

namespace {

float cutoff_scale_for(float oversampled_period) {
  return static_cast<float>(std::numbers::pi * static_cast<double>(oversampled_period));
}

}  // namespace

KV_Ladder_Coefficients::KV_Ladder_Coefficients(float oversampled_period) { set_oversampled_period(oversampled_period); }

void KV_Ladder_Coefficients::set_resonance(float r) {
  // Skipping an unchanged 0.5 on a new object is correct because the default damping already
  // matches: (1 - 0.5) * 0.8 = 0.4.
  if (kv_same_or_nan(r, resonance)) return;
  resonance = r;
  damping = kv_stage_one_damping(r);
}

void KV_Ladder_Coefficients::set_cutoff(float hz) {
  if (kv_same_or_nan(hz, cutoff)) return;
  cutoff = hz;
  frequency_coefficient = kv_sine_coefficient(hz, cutoff_scale);
}

void KV_Ladder_Coefficients::set_oversampled_period(float oversampled_period) {
  cutoff_scale = cutoff_scale_for(oversampled_period);
  // Needed here because set_cutoff returns early on an unchanged cutoff and would keep the old
  // period's coefficient.
  frequency_coefficient = kv_sine_coefficient(cutoff, cutoff_scale);
}

KV_Formant_Coefficients::KV_Formant_Coefficients(float oversampled_period) {
  set_oversampled_period(oversampled_period);
}

void KV_Formant_Coefficients::set_resonance(float r) {
  if (kv_same_or_nan(r, resonance)) return;
  resonance = r;
  damping = kv_stage_one_damping(r);
}

void KV_Formant_Coefficients::set_formant(unsigned band, float hz) {
  formant[band] = hz;
  // At 48 kHz linear_scale is pi / 48000, so 260 Hz gives about 0.0170.
  coefficient[band] = kv_cap_frequency_coefficient(hz * linear_scale);
}

void KV_Formant_Coefficients::set_oversampled_period(float oversampled_period) {
  cutoff_scale = cutoff_scale_for(oversampled_period);
  // Doubled because 2 sin(x) is close to 2x for small x.
  linear_scale = cutoff_scale + cutoff_scale;
  for (unsigned k = 0; k < 3; ++k) coefficient[k] = kv_sine_coefficient(formant[k], cutoff_scale);
}
