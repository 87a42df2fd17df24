#include "vibrato_delay_effect.h"

#include "modulated_delay.h"
#include "stereo_frame.h"

namespace {

constexpr float kLineSeconds = 1.0f;

// Written before it is read: a delay of m samples hears the input of m - 1 samples ago.
template <class Line, class Frame>
Frame vibrato(KV_Sinusoidal_Zero_One_Oscillator& lfo, Line& line, float delay, float depth, Frame x) {
  const float d = kv_modulated_delay::swept_delay(lfo, delay, depth);
  kv_frame::write(line, x);
  return kv_frame::read(line, d);
}

}  // namespace

KV_Vibrato_Delay_Effect_Mono::KV_Vibrato_Delay_Effect_Mono(float T)
    : KV_Pass_Effect_Mono(T),
      depth(0.01f),
      lfo_rate(1.0f),
      delay(2.0f * oversampled_period),
      lfo(period, 1.0f, 0.0f),
      line(rate, kLineSeconds) {}

void KV_Vibrato_Delay_Effect_Mono::set_rate(float Hz) {
  lfo_rate = Hz;
  lfo.set_frequency(Hz);
}
void KV_Vibrato_Delay_Effect_Mono::set_phase(float phase) { lfo.set_phase(phase); }
void KV_Vibrato_Delay_Effect_Mono::set_depth(float seconds) { depth = seconds; }
void KV_Vibrato_Delay_Effect_Mono::set_delay(float seconds) {
  delay = kv_modulated_delay::limited_delay(seconds, oversampled_period);
}

void KV_Vibrato_Delay_Effect_Mono::process_sample(float* io) { *io = vibrato(lfo, line, delay, depth, *io); }

void KV_Vibrato_Delay_Effect_Mono::process_block(float* io, unsigned n) {
  kv_frame::for_each(io, n, [this](float x) { return vibrato(lfo, line, delay, depth, x); });
}

void KV_Vibrato_Delay_Effect_Mono::reset() {
  lfo.set_sample_period(period);
  line.set_sample_rate(rate);
}

KV_Vibrato_Delay_Effect_Stereo::KV_Vibrato_Delay_Effect_Stereo(float T)
    : KV_Pass_Effect_Stereo(T),
      depth(0.01f),
      lfo_rate(1.0f),
      delay(2.0f * oversampled_period),
      lfo(period, 1.0f, 0.0f),
      line(rate, kLineSeconds) {}

void KV_Vibrato_Delay_Effect_Stereo::set_rate(float Hz) {
  lfo_rate = Hz;
  lfo.set_frequency(Hz);
}
void KV_Vibrato_Delay_Effect_Stereo::set_phase(float phase) { lfo.set_phase(phase); }
void KV_Vibrato_Delay_Effect_Stereo::set_depth(float seconds) { depth = seconds; }
void KV_Vibrato_Delay_Effect_Stereo::set_delay(float seconds) {
  delay = kv_modulated_delay::limited_delay(seconds, oversampled_period);
}

void KV_Vibrato_Delay_Effect_Stereo::process_sample(float* left, float* right) {
  const KV_Stereo_Frame y = vibrato(lfo, line, delay, depth, KV_Stereo_Frame{*left, *right});
  *left = y.left;
  *right = y.right;
}

void KV_Vibrato_Delay_Effect_Stereo::process_block(float* left, float* right, unsigned n) {
  kv_frame::for_each(left, right, n, [this](KV_Stereo_Frame x) { return vibrato(lfo, line, delay, depth, x); });
}

void KV_Vibrato_Delay_Effect_Stereo::reset() {
  lfo.set_sample_period(period);
  line.set_sample_rate(rate);
}
