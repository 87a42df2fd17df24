#pragma once
// The filters around the cores that run at twice the sample rate: both sit at
// 0.45 x the base rate, below the base Nyquist frequency, with Q 0.95.

namespace kv_oversampling {

constexpr float kFilterQ = 0.95f;

// Makes an effect of base period T run its core at twice the rate.
inline void run_at_twice_the_rate(float T, float& factor, float& oversampled_rate, float& oversampled_period) {
  factor = 2.0f;
  oversampled_rate = (1.0f / T) * 2.0f;
  oversampled_period = T / 2.0f;
}

// 0.45 x the base rate, the product in double.
inline float filter_cutoff(float base_rate) { return static_cast<float>(0.45 * static_cast<double>(base_rate)); }

// Sets both filters of a pair to one cutoff and Q.
template <class Filter>
void tune(Filter& up, Filter& down, float cutoff, float q) {
  up.set_frequency(cutoff);
  up.set_q(q);
  down.set_frequency(cutoff);
  down.set_q(q);
}

}  // namespace kv_oversampling
