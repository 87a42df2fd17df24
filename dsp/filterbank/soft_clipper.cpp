/*
 * Turns shape, knee and gain into the three cubic coefficients that clip evaluates for each
 * sample, so that the divisions happen only when a setting changes.
 */
#include "soft_clipper.h"

#include "core/change_test.h"

namespace {

// Knee and gain are divisors: below 0.0001, or not a number, they become 0.0001.
float at_least_a_ten_thousandth(float x) { return static_cast<double>(x) >= 0.0001 ? x : 0.0001f; }

}  // namespace

void KV_Soft_Clipper::set(float shape, float knee, float gain) {
  const float new_g = at_least_a_ten_thousandth(gain);
  float new_K = at_least_a_ten_thousandth(knee);
  if (new_K > 1.0f) new_K = 1.0f;
  if (kv_same_or_nan(shape, s) && kv_same_or_nan(new_g, g) && kv_same_or_nan(new_K, K)) return;
  s = shape;
  K = new_K;
  g = new_g;

  // With u = m / K the cubic is P ((3 s - 2) u^3 + 3 (1 - 2 s) u^2 + 3 s u); the powers of r
  // restate it in m. Shape 0.5, knee 0.5, gain 2 give a = -4, b = 0, c = 3, so 1 at the knee.
  const float P = g * K;
  const float r = 1.0f / K;
  const double dP = P;
  const double ds = s;
  a = static_cast<float>((3.0 * ds - 2.0) * dP) * (r * r * r);
  b = static_cast<float>((1.0 - 2.0 * ds) * dP * 3.0) * (r * r);
  c = static_cast<float>(dP * ds * 3.0) * r;
}
