#pragma once
// The coefficients a ladder shares between its channels, derived from its
// parameters. Setters act only on a changed value and never touch stage state.

#include <array>

#include "soft_clipper.h"

// A nonlinear ladder: one cutoff for every stage, resonance on stage 1 only.
struct KV_Ladder_Coefficients {
  // oversampled_period: T / 2, the period at which the stages run.
  explicit KV_Ladder_Coefficients(float oversampled_period);

  void set_resonance(float r);  // 0 to 1; 1 leaves stage 1 undamped
  void set_cutoff(float hz);    // Hz
  // Recomputes cutoff_scale and the frequency coefficient for a new period.
  void set_oversampled_period(float oversampled_period);

  float cutoff_scale;  // pi T / 2: radians per Hz at the doubled rate
  float resonance = 0.5f;
  float damping = 0.4f;  // stage 1: (1 - resonance) * 0.8; later stages 1
  float cutoff = 1000.0f;
  float frequency_coefficient;  // 2 |sin(cutoff * cutoff_scale)|, at most 1.2
  KV_Soft_Clipper clipper;
};

// A formant ladder: three bands per stage tuned to the formants of a vowel.
// A band's coefficient holds the sine mapping 2 sin(pi F T / 2) after
// construction or a change of period, and the linear mapping pi F T after a
// formant setter, which is the cheaper small-angle form.
struct KV_Formant_Coefficients {
  explicit KV_Formant_Coefficients(float oversampled_period);

  void set_resonance(float r);                            // 0 to 1
  void set_formant(unsigned band, float hz);              // band 0 to 2; linear mapping, no change test
  void set_oversampled_period(float oversampled_period);  // sine mapping of the stored formants

  float cutoff_scale;  // pi T / 2
  float linear_scale;  // pi T
  float resonance = 0.5f;
  float damping = 0.4f;
  std::array<float, 3> formant = {400.0f, 800.0f, 1000.0f};
  std::array<float, 3> coefficient;  // at most 1.2
  KV_Soft_Clipper clipper;
};
