#include "allpass_vibrator_effect.h"

#include "modulated_delay.h"
#include "stereo_frame.h"

namespace {

constexpr float kLineSeconds = 5.0f;

// At |g| = 1 the loop never loses energy and the line grows without bound;
// NaN would poison the line for good, so it gives no feedback at all.
float limited_coefficient(float g) {
  constexpr float kLimit = 0.999f;
  if (g > kLimit) return kLimit;
  if (g < -kLimit) return -kLimit;
  return g == g ? g : 0.0f;
}

// Read before the write: a delay of m samples is M = m.
template <class Line, class Frame>
Frame allpass(KV_Sinusoidal_Zero_One_Oscillator& lfo, Line& line, float delay, float depth, float g, Frame x) {
  const Frame d = kv_frame::read(line, kv_modulated_delay::swept_delay(lfo, delay, depth));
  const Frame v = x - d * g;
  kv_frame::write(line, v);
  return v * g + d;
}

}  // namespace

KV_Allpass_Vibrator_Effect_Mono::KV_Allpass_Vibrator_Effect_Mono(float T)
    : KV_Pass_Effect_Mono(T),
      coefficient(0.7f),
      depth(0.01f),
      lfo_rate(1.0f),
      delay(2.0f * oversampled_period),
      lfo(period, 1.0f, 0.0f),
      line(rate, kLineSeconds) {}

void KV_Allpass_Vibrator_Effect_Mono::set_rate(float Hz) {
  lfo_rate = Hz;
  lfo.set_frequency(Hz);
}
void KV_Allpass_Vibrator_Effect_Mono::set_phase(float phase) { lfo.set_phase(phase); }
void KV_Allpass_Vibrator_Effect_Mono::set_depth(float seconds) { depth = seconds; }
void KV_Allpass_Vibrator_Effect_Mono::set_delay(float seconds) {
  delay = kv_modulated_delay::limited_delay(seconds, oversampled_period);
}
void KV_Allpass_Vibrator_Effect_Mono::set_coefficient(float g) { coefficient = limited_coefficient(g); }

void KV_Allpass_Vibrator_Effect_Mono::process_sample(float* io) {
  *io = allpass(lfo, line, delay, depth, coefficient, *io);
}

void KV_Allpass_Vibrator_Effect_Mono::process_block(float* io, unsigned n) {
  kv_frame::for_each(io, n, [this](float x) { return allpass(lfo, line, delay, depth, coefficient, x); });
}

void KV_Allpass_Vibrator_Effect_Mono::reset() {
  lfo.set_sample_period(period);
  line.set_sample_rate(rate);
}

KV_Allpass_Vibrator_Effect_Stereo::KV_Allpass_Vibrator_Effect_Stereo(float T)
    : KV_Pass_Effect_Stereo(T),
      coefficient(0.7f),
      depth(0.01f),
      lfo_rate(1.0f),
      delay(2.0f * oversampled_period),
      lfo(period, 1.0f, 0.0f),
      line(rate, kLineSeconds) {}

void KV_Allpass_Vibrator_Effect_Stereo::set_rate(float Hz) {
  lfo_rate = Hz;
  lfo.set_frequency(Hz);
}
void KV_Allpass_Vibrator_Effect_Stereo::set_phase(float phase) { lfo.set_phase(phase); }
void KV_Allpass_Vibrator_Effect_Stereo::set_depth(float seconds) { depth = seconds; }
void KV_Allpass_Vibrator_Effect_Stereo::set_delay(float seconds) {
  delay = kv_modulated_delay::limited_delay(seconds, oversampled_period);
}
void KV_Allpass_Vibrator_Effect_Stereo::set_coefficient(float g) { coefficient = limited_coefficient(g); }

void KV_Allpass_Vibrator_Effect_Stereo::process_sample(float* left, float* right) {
  const KV_Stereo_Frame y = allpass(lfo, line, delay, depth, coefficient, KV_Stereo_Frame{*left, *right});
  *left = y.left;
  *right = y.right;
}

void KV_Allpass_Vibrator_Effect_Stereo::process_block(float* left, float* right, unsigned n) {
  kv_frame::for_each(left, right, n,
                     [this](KV_Stereo_Frame x) { return allpass(lfo, line, delay, depth, coefficient, x); });
}

void KV_Allpass_Vibrator_Effect_Stereo::reset() {
  lfo.set_sample_period(period);
  line.set_sample_rate(rate);
}
