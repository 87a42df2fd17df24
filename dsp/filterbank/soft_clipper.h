#pragma once
// The cubic soft clipper at the input of every ladder and formant stage: an odd
// cubic that rises from slope 3 * shape * gain at 0 to gain * knee at the knee,
// with zero slope there, and stays at +-gain * knee beyond it.

#include <algorithm>
#include <cmath>

class KV_Soft_Clipper {
 public:
  // Starts at shape 0.5, knee 1, gain 1: 1.5 x - 0.5 x^3 below |x| = 1, +-1 beyond.
  KV_Soft_Clipper() = default;

  // Shape is not clamped (1/3 to 1 keeps the cubic monotonic up to the knee);
  // knee 0.0001 to 1; gain at least 0.0001. Recomputes only when a clamped
  // value differs from the stored one.
  void set(float shape, float knee, float gain);

  // Odd: the cubic of |x| held at the knee, with the sign of x. Branch-free,
  // since audio flips sign at random; the cubic at the knee is the clip level.
  float clip(float x) const {
    const float m = std::min(std::fabs(x), K);
    return std::copysign(((a * m + b) * m + c) * m, x);
  }

  float shape() const { return s; }
  float knee() const { return K; }
  float gain() const { return g; }
  float coeff_a() const { return a; }
  float coeff_b() const { return b; }
  float coeff_c() const { return c; }
  // The output at and beyond the knee, g * K up to rounding.
  float clip_level() const { return ((a * K + b) * K + c) * K; }

 private:
  float s = 0.5f;
  float K = 1.0f;
  float g = 1.0f;
  float a = -0.5f, b = 0.0f, c = 1.5f;
};
