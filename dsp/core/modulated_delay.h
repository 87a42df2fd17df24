#pragma once
// What the vibrato and the all-pass vibrator share: the lower limit of the
// base delay and the swept delay of one instant.

#include "oscillators.h"

namespace kv_modulated_delay {

// At least two (oversampled) periods, compared in double; NaN gives the minimum.
inline float limited_delay(float seconds, float oversampled_period) {
  const double minimum = 2.0 * static_cast<double>(oversampled_period);
  return static_cast<double>(seconds) >= minimum ? seconds : static_cast<float>(minimum);
}

// Base delay plus the LFO's next value (0 ... 1) times the depth, in seconds.
inline float swept_delay(KV_Sinusoidal_Zero_One_Oscillator& lfo, float delay, float depth) {
  const float s = lfo.tick();
  return delay + s * depth;
}

}  // namespace kv_modulated_delay
