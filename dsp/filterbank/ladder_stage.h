#pragma once
// The saturating state-variable stage that ladders and formant bands are built
// of, and the coefficient rules they share.

#include <algorithm>
#include <cmath>

// Stage 1's damping; resonance 1 leaves it undamped.
inline float kv_stage_one_damping(float resonance) {
  return static_cast<float>((1.0 - static_cast<double>(resonance)) * 0.8);
}

// A stage with damping 1 is stable only below f = sqrt(5) - 1; cutoffs near the
// base Nyquist frequency at low sample rates would pass it.
inline float kv_cap_frequency_coefficient(float f) { return std::min(f, 1.2f); }

// f = 2 |sin(pi F T')|, T' the period at which the stage runs; cutoff_scale =
// pi T'. For cutoffs below twice the base rate the sine is positive and this is
// 2 sin(pi F T') to the bit. Beyond (within 0 to 16 kHz only at base rates of
// 8 kHz and below) the sine turns negative, and a negative f makes a damped
// stage grow (the product of its poles, 1 - f d, passes 1); its size folds the
// cutoff about the doubled rate instead, as a frequency sampled at that rate
// aliases.
inline float kv_sine_coefficient(float hz, float cutoff_scale) {
  return kv_cap_frequency_coefficient(std::fabs(2.0f * std::sin(hz * cutoff_scale)));
}

// Which stage value a nonlinear ladder saturates into the next stage and hands out of the last.
enum class KV_Ladder_Tap { low_pass, band_pass, high_pass };

// One update of a state-variable stage's low-pass, band-pass and high-pass
// values with the saturated input v, frequency coefficient f and damping d.
// Value is a float, or a vector of bands side by side that share v and d.
template <class Value>
inline void kv_step_stage(Value& low, Value& band, Value& high, float v, Value f, float d) {
  low = low + f * band;
  high = (v - low) - d * band;
  band = band + f * high;
}

// Low-pass, band-pass and high-pass values of one state-variable stage.
struct KV_Ladder_Stage {
  float low = 0.0f, band = 0.0f, high = 0.0f;

  void step(float v, float f, float d) { kv_step_stage(low, band, high, v, f, d); }
};
