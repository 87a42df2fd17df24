/*
 * Turns frequency, phase and period into the starting state and per-tick step of each oscillator.
 * A frequency or phase setter that sees a new value stores it and calls an update hook, which
 * leads to restart() in the concrete classes; an equal value leaves the running cycle alone.
 * set_sample_period differs: it ends in a reset even when the period is unchanged.
 */
#include "oscillators.h"

#include <cmath>
#include <numbers>

namespace {
constexpr double kTwoPi = 2.0 * std::numbers::pi;
}

void KV_Oscillator::set_frequency_and_phase(float Hz, float new_phase) {
  if (Hz == frequency && new_phase == phase) return;
  frequency = Hz;
  phase = new_phase;
  update_for_frequency();
}

void KV_Oscillator::set_frequency(float Hz) {
  if (Hz == frequency) return;
  frequency = Hz;
  update_for_frequency();
}

void KV_Oscillator::set_phase(float new_phase) {
  if (new_phase == phase) return;
  phase = new_phase;
  update_for_frequency();
}

void KV_Oscillator::set_sample_period(float T) {
  if (T != period) {
    period = T;
    update_for_sample_period();
  }
  reset();
}

KV_Bipolar_Phase_LFO::KV_Bipolar_Phase_LFO(float T, float Hz, float phase) : KV_Restarting_Oscillator(T, Hz, phase) {
  // Called in this constructor because restart() is still pure virtual while the base constructor
  // runs.
  restart();
}

void KV_Bipolar_Phase_LFO::restart() {
  // The phase spans two units a cycle: at 1 Hz and T = 0.001 the step is 0.002, and a start phase
  // of 0.25 gives p = -0.5.
  increment = frequency * period * 2.0;
  p = phase * 2.0 - 1.0;
}

float KV_Square_Zero_One_LFO::tick() {
  static constexpr float kLevels[2] = {1.0f, 0.0f};
  return kLevels[advance() < 0.0];
}

KV_Ramp_LFO::KV_Ramp_LFO(float T, float Hz, float phase) : KV_Restarting_Oscillator(T, Hz, phase) { restart(); }

void KV_Ramp_LFO::restart() {
  increment = frequency * period;
  p = phase;
}

void KV_Sine_Recurrence::start(double w, double phi) {
  two_cos_w = 2.0 * std::cos(w);
  // These are the two values before the start, so the first next() gives 2 cos w sin(phi - w) -
  // sin(phi - 2w) = sin phi.
  y1 = std::sin(phi - w);
  y2 = std::sin(phi - 2.0 * w);
}

KV_Sinusoidal_Oscillator::KV_Sinusoidal_Oscillator(float T, float Hz, float phase)
    : KV_Restarting_Oscillator(T, Hz, phase) {
  restart();
}

void KV_Sinusoidal_Oscillator::restart() { sine.start(kTwoPi * frequency * period, kTwoPi * phase); }

KV_Sinusoidal_Zero_One_Oscillator::KV_Sinusoidal_Zero_One_Oscillator(float T, float Hz, float phase)
    : KV_Restarting_Oscillator(T, Hz, phase) {
  restart();
}

void KV_Sinusoidal_Zero_One_Oscillator::restart() {
  // Squaring the sine doubles its frequency, so frequency and phase are halved first: phase 0.5
  // becomes a quarter cycle, where the sine is 1.
  const double half_frequency = frequency * 0.5;
  const double half_phase = 0.5 * phase;
  sine.start(kTwoPi * half_frequency * period, kTwoPi * half_phase);
}

KV_FM_Oscillator::KV_FM_Oscillator(float T, float Hz, float phase)
    : KV_Restarting_Oscillator(T, Hz, phase),
      carrier_phase(phase * kTwoPi),
      carrier_increment(kTwoPi * frequency * period) {}

void KV_FM_Oscillator::restart() {
  carrier_phase = phase * kTwoPi;
  carrier_increment = kTwoPi * frequency * period;
  restart_modulator();
}

// The modulator starts at phase 0.
void KV_FM_Oscillator::restart_modulator() { modulator.start(frequency * ratio * kTwoPi * period, 0.0); }

void KV_FM_Oscillator::set_ratio(float x) {
  if (x == ratio) return;
  ratio = x;
  restart_modulator();
}

float KV_FM_Oscillator::tick() {
  const double m = modulator.next();
  const double value = std::sin(m * modulation_index + carrier_phase);
  carrier_phase += carrier_increment;
  // One subtraction is enough while the carrier frequency stays below the tick rate.
  if (carrier_phase > kTwoPi) carrier_phase -= kTwoPi;
  return static_cast<float>(value);
}
