#pragma once
// Helpers shared by the DSP and effect tests: steady-state gain, the amplitude
// of one frequency in a signal, and seeded noise.

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <numbers>
#include <vector>

namespace kv_test {

// Steady-state gain of a per-sample process at frequency f (Hz) for a sample
// rate fs: runs a unit sine long enough to settle, then correlates the output
// with sine and cosine over a whole number of cycles.
template <class Step>
double measured_gain(Step step, double f, double fs, int settle = 4000, int measure = 8000) {
  const double cycles = std::max(1.0, std::round(measure * f / fs));
  measure = static_cast<int>(std::lround(cycles * fs / f));
  double s = 0.0, c = 0.0;
  for (int i = 0; i < settle + measure; ++i) {
    const double phase = 2.0 * std::numbers::pi * f * i / fs;
    const float y = step(static_cast<float>(std::sin(phase)));
    if (i >= settle) {
      s += y * std::sin(phase);
      c += y * std::cos(phase);
    }
  }
  return 2.0 * std::hypot(s, c) / measure;
}

// Amplitude of the component at f (Hz) in y[start ...], sampled at fs: the
// correlation with sine and cosine.
inline double amplitude_at(const std::vector<float>& y, double f, double fs, std::size_t start = 0) {
  double s = 0.0, c = 0.0;
  for (std::size_t n = start; n < y.size(); ++n) {
    const double phase = 2.0 * std::numbers::pi * f * static_cast<double>(n) / fs;
    s += y[n] * std::sin(phase);
    c += y[n] * std::cos(phase);
  }
  return 2.0 * std::hypot(s, c) / static_cast<double>(y.size() - start);
}

// |H(e^jw)| of y = nb0 x + nb1 x1 + nb2 x2 - na1 y1 - na2 y2.
inline double biquad_gain(double nb0, double nb1, double nb2, double na1, double na2, double f, double fs) {
  const std::complex<double> z1 = std::polar(1.0, -2.0 * std::numbers::pi * f / fs);
  const std::complex<double> z2 = z1 * z1;
  return std::abs((nb0 + nb1 * z1 + nb2 * z2) / (1.0 + na1 * z1 + na2 * z2));
}

// Uniform noise in [-1, 1) from a fixed seed, the same on every platform.
inline std::vector<float> noise(std::size_t n, std::uint32_t seed = 8392829u) {
  std::vector<float> v(n);
  for (auto& x : v) {
    seed = seed * 1664525u + 1013904223u;
    x = static_cast<float>(seed >> 8) / 8388608.0f - 1.0f;
  }
  return v;
}

}  // namespace kv_test
