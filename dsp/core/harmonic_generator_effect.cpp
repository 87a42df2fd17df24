#include "harmonic_generator_effect.h"

#include <cmath>

#include "oversampling.h"
#include "stereo_frame.h"

namespace {

constexpr float kLineSeconds = 0.6f;  // longer than the longest tap: window + minimum delay
constexpr float kDefaultWindow = 0.2f;

// A window of 0 would divide the ramp frequency by zero; NaN goes to the floor too.
float limited_window(float seconds) {
  constexpr float kShortest = 0.001f;
  return seconds >= kShortest ? seconds : kShortest;
}

// The short end of the sweep: four doubled-rate periods.
float minimum_delay_for(float oversampled_period) { return 4.0f * oversampled_period; }

// Delay of a tap at ramp phase p: growing from the short end when sweeping
// down, shrinking from the long end otherwise.
float tap_delay(float p, float window, float minimum_delay, bool sweep_down) {
  if (sweep_down) return p * window + minimum_delay;
  return static_cast<float>((1.0 - p) * window + minimum_delay);
}

// One input sample at twice the rate: the sample and a zero pass the upsampling
// filter and are written in turn, each followed by one mix of the taps; both
// mixes pass the downsampling filter and the second is kept.
template <class Filter, class Line, class Frame, class Mix>
Frame oversample(Filter& up, Filter& down, Line& line, Frame x, Mix mix) {
  const Frame u0 = kv_frame::filter(up, x);
  const Frame u1 = kv_frame::filter(up, Frame{});
  kv_frame::write(line, u0);
  const Frame ya = mix();
  kv_frame::write(line, u1);
  const Frame yb = mix();
  kv_frame::filter(down, ya);
  return kv_frame::filter(down, yb);
}

}  // namespace

KV_Harmonic_Voice::KV_Harmonic_Voice(float oversampled_period)
    : ramp_a(oversampled_period, 0.0f, 0.0f), ramp_b(oversampled_period, 0.0f, 0.5f) {}

void KV_Harmonic_Voice::set_tone_factor(float t, float window) {
  if (t == tone_factor) return;
  tone_factor = t;
  set_window(window);
}

void KV_Harmonic_Voice::set_window(float window) {
  sweep_down = tone_factor < 0.0f;
  const float Hz = fabsf(tone_factor) / window;
  ramp_a.set_frequency(Hz);
  ramp_b.set_frequency(Hz);
}

void KV_Harmonic_Voice::set_sample_period(float oversampled_period) {
  ramp_a.set_sample_period(oversampled_period);
  ramp_b.set_sample_period(oversampled_period);
}

// Each tap is weighted by the bell of its own ramp phase: 0 where it jumps back.
template <class Line>
auto KV_Harmonic_Voice::sum_taps(const Line& line, float window, float minimum_delay) {
  const float p1 = ramp_a.tick();
  const float p2 = ramp_b.tick();
  const float g1 = ramp_a.crossfade_window(p1);
  const float g2 = ramp_b.crossfade_window(p2);
  const auto r1 = kv_frame::read(line, tap_delay(p1, window, minimum_delay, sweep_down));
  const auto r2 = kv_frame::read(line, tap_delay(p2, window, minimum_delay, sweep_down));
  return g1 * r1 + g2 * r2;
}

KV_Harmonic_Generator_Effect_Mono::KV_Harmonic_Generator_Effect_Mono(float T)
    : KV_Pass_Effect_Mono(T),
      upsampling_filter(T / 2.0f),
      downsampling_filter(T / 2.0f),
      filter_cutoff(kv_oversampling::filter_cutoff(rate)),
      filter_q(kv_oversampling::kFilterQ),
      window(kDefaultWindow),
      minimum_delay(minimum_delay_for(T / 2.0f)),
      line((1.0f / T) * 2.0f, kLineSeconds),
      voice(T / 2.0f),
      output_gain(0.0f) {
  kv_oversampling::run_at_twice_the_rate(T, oversampling_factor, oversampled_rate, oversampled_period);
  kv_oversampling::tune(upsampling_filter, downsampling_filter, filter_cutoff, filter_q);
}

void KV_Harmonic_Generator_Effect_Mono::set_tone_factor(float t) { voice.set_tone_factor(t, window); }

void KV_Harmonic_Generator_Effect_Mono::set_window(float seconds) {
  const float w = limited_window(seconds);
  if (w == window) return;
  window = w;
  minimum_delay = minimum_delay_for(oversampled_period);
  voice.set_window(window);
}

void KV_Harmonic_Generator_Effect_Mono::set_output_gain(float g) { output_gain = g; }

void KV_Harmonic_Generator_Effect_Mono::set_filter_cutoff(float Hz) {
  filter_cutoff = Hz;
  kv_oversampling::tune(upsampling_filter, downsampling_filter, filter_cutoff, filter_q);
}

void KV_Harmonic_Generator_Effect_Mono::set_filter_q(float q) {
  filter_q = q;
  kv_oversampling::tune(upsampling_filter, downsampling_filter, filter_cutoff, filter_q);
}

void KV_Harmonic_Generator_Effect_Mono::process_block(float* io, unsigned n) {
  kv_frame::for_each(io, n, [this](float x) {
    return output_gain * oversample(upsampling_filter, downsampling_filter, line, x,
                                    [this] { return voice.sum_taps(line, window, minimum_delay); });
  });
}

// A cutoff kept from a higher rate would sit above the new Nyquist frequency
// and make the filters unstable.
void KV_Harmonic_Generator_Effect_Mono::update_for_sample_period() {
  filter_cutoff = kv_oversampling::filter_cutoff(rate);
  kv_oversampling::tune(upsampling_filter, downsampling_filter, filter_cutoff, filter_q);
}

void KV_Harmonic_Generator_Effect_Mono::reset() {
  upsampling_filter.set_sample_period(oversampled_period);
  downsampling_filter.set_sample_period(oversampled_period);
  line.set_sample_rate(oversampled_rate);
  voice.set_sample_period(oversampled_period);
}

KV_Harmonic_Generator_Effect_Stereo::KV_Harmonic_Generator_Effect_Stereo(float T)
    : KV_Pass_Effect_Stereo(T),
      upsampling_filter(T / 2.0f),
      downsampling_filter(T / 2.0f),
      filter_cutoff(kv_oversampling::filter_cutoff(rate)),
      filter_q(kv_oversampling::kFilterQ),
      window(kDefaultWindow),
      minimum_delay(minimum_delay_for(T / 2.0f)),
      line((1.0f / T) * 2.0f, kLineSeconds),
      voice(T / 2.0f),
      output_gain(0.0f) {
  kv_oversampling::run_at_twice_the_rate(T, oversampling_factor, oversampled_rate, oversampled_period);
  kv_oversampling::tune(upsampling_filter, downsampling_filter, filter_cutoff, filter_q);
}

void KV_Harmonic_Generator_Effect_Stereo::set_tone_factor(float t) { voice.set_tone_factor(t, window); }

void KV_Harmonic_Generator_Effect_Stereo::set_window(float seconds) {
  const float w = limited_window(seconds);
  if (w == window) return;
  window = w;
  minimum_delay = minimum_delay_for(oversampled_period);
  voice.set_window(window);
}

void KV_Harmonic_Generator_Effect_Stereo::set_output_gain(float g) { output_gain = g; }

void KV_Harmonic_Generator_Effect_Stereo::set_filter_cutoff(float Hz) {
  filter_cutoff = Hz;
  kv_oversampling::tune(upsampling_filter, downsampling_filter, filter_cutoff, filter_q);
}

void KV_Harmonic_Generator_Effect_Stereo::set_filter_q(float q) {
  filter_q = q;
  kv_oversampling::tune(upsampling_filter, downsampling_filter, filter_cutoff, filter_q);
}

void KV_Harmonic_Generator_Effect_Stereo::process_block(float* left, float* right, unsigned n) {
  kv_frame::for_each(left, right, n, [this](KV_Stereo_Frame x) {
    return output_gain * oversample(upsampling_filter, downsampling_filter, line, x,
                                    [this] { return voice.sum_taps(line, window, minimum_delay); });
  });
}

void KV_Harmonic_Generator_Effect_Stereo::update_for_sample_period() {
  filter_cutoff = kv_oversampling::filter_cutoff(rate);
  kv_oversampling::tune(upsampling_filter, downsampling_filter, filter_cutoff, filter_q);
}

void KV_Harmonic_Generator_Effect_Stereo::reset() {
  upsampling_filter.set_sample_period(oversampled_period);
  downsampling_filter.set_sample_period(oversampled_period);
  line.set_sample_rate(oversampled_rate);
  voice.set_sample_period(oversampled_period);
}

KV_Two_Voice_Harmonic_Generator_Effect_Mono::KV_Two_Voice_Harmonic_Generator_Effect_Mono(float T)
    : KV_Pass_Effect_Mono(T),
      upsampling_filter(T / 2.0f),
      downsampling_filter(T / 2.0f),
      filter_cutoff(kv_oversampling::filter_cutoff(rate)),
      filter_q(kv_oversampling::kFilterQ),
      window(kDefaultWindow),
      minimum_delay(minimum_delay_for(T / 2.0f)),
      gain_1(1.0f),
      gain_2(1.0f),
      line((1.0f / T) * 2.0f, kLineSeconds),
      voice_1(T / 2.0f),
      voice_2(T / 2.0f) {
  kv_oversampling::run_at_twice_the_rate(T, oversampling_factor, oversampled_rate, oversampled_period);
  kv_oversampling::tune(upsampling_filter, downsampling_filter, filter_cutoff, filter_q);
}

void KV_Two_Voice_Harmonic_Generator_Effect_Mono::set_tone_factor_1(float t) { voice_1.set_tone_factor(t, window); }
void KV_Two_Voice_Harmonic_Generator_Effect_Mono::set_tone_factor_2(float t) { voice_2.set_tone_factor(t, window); }

void KV_Two_Voice_Harmonic_Generator_Effect_Mono::set_window(float seconds) {
  const float w = limited_window(seconds);
  if (w == window) return;
  window = w;
  minimum_delay = minimum_delay_for(oversampled_period);
  voice_1.set_window(window);
  voice_2.set_window(window);
}

void KV_Two_Voice_Harmonic_Generator_Effect_Mono::set_filter_cutoff(float Hz) {
  filter_cutoff = Hz;
  kv_oversampling::tune(upsampling_filter, downsampling_filter, filter_cutoff, filter_q);
}

void KV_Two_Voice_Harmonic_Generator_Effect_Mono::set_filter_q(float q) {
  filter_q = q;
  kv_oversampling::tune(upsampling_filter, downsampling_filter, filter_cutoff, filter_q);
}

void KV_Two_Voice_Harmonic_Generator_Effect_Mono::process_block(float* io, unsigned n) {
  kv_frame::for_each(io, n, [this](float x) {
    return oversample(upsampling_filter, downsampling_filter, line, x, [this] {
      const float v1 = voice_1.sum_taps(line, window, minimum_delay);
      const float v2 = voice_2.sum_taps(line, window, minimum_delay);
      return v2 * gain_2 + v1 * gain_1;
    });
  });
}

void KV_Two_Voice_Harmonic_Generator_Effect_Mono::update_for_sample_period() {
  filter_cutoff = kv_oversampling::filter_cutoff(rate);
  kv_oversampling::tune(upsampling_filter, downsampling_filter, filter_cutoff, filter_q);
}

void KV_Two_Voice_Harmonic_Generator_Effect_Mono::reset() {
  upsampling_filter.set_sample_period(oversampled_period);
  downsampling_filter.set_sample_period(oversampled_period);
  line.set_sample_rate(oversampled_rate);
  voice_1.set_sample_period(oversampled_period);
  voice_2.set_sample_period(oversampled_period);
}

KV_Two_Voice_Harmonic_Generator_Effect_Stereo::KV_Two_Voice_Harmonic_Generator_Effect_Stereo(float T)
    : KV_Pass_Effect_Stereo(T),
      upsampling_filter(T / 2.0f),
      downsampling_filter(T / 2.0f),
      filter_cutoff(kv_oversampling::filter_cutoff(rate)),
      filter_q(kv_oversampling::kFilterQ),
      window(kDefaultWindow),
      minimum_delay(minimum_delay_for(T / 2.0f)),
      gain_1(1.0f),
      gain_2(1.0f),
      line((1.0f / T) * 2.0f, kLineSeconds),
      voice_1(T / 2.0f),
      voice_2(T / 2.0f) {
  kv_oversampling::run_at_twice_the_rate(T, oversampling_factor, oversampled_rate, oversampled_period);
  kv_oversampling::tune(upsampling_filter, downsampling_filter, filter_cutoff, filter_q);
}

void KV_Two_Voice_Harmonic_Generator_Effect_Stereo::set_tone_factor_1(float t) { voice_1.set_tone_factor(t, window); }
void KV_Two_Voice_Harmonic_Generator_Effect_Stereo::set_tone_factor_2(float t) { voice_2.set_tone_factor(t, window); }

void KV_Two_Voice_Harmonic_Generator_Effect_Stereo::set_window(float seconds) {
  const float w = limited_window(seconds);
  if (w == window) return;
  window = w;
  minimum_delay = minimum_delay_for(oversampled_period);
  voice_1.set_window(window);
  voice_2.set_window(window);
}

void KV_Two_Voice_Harmonic_Generator_Effect_Stereo::set_filter_cutoff(float Hz) {
  filter_cutoff = Hz;
  kv_oversampling::tune(upsampling_filter, downsampling_filter, filter_cutoff, filter_q);
}

void KV_Two_Voice_Harmonic_Generator_Effect_Stereo::set_filter_q(float q) {
  filter_q = q;
  kv_oversampling::tune(upsampling_filter, downsampling_filter, filter_cutoff, filter_q);
}

void KV_Two_Voice_Harmonic_Generator_Effect_Stereo::process_block(float* left, float* right, unsigned n) {
  kv_frame::for_each(left, right, n, [this](KV_Stereo_Frame x) {
    return oversample(upsampling_filter, downsampling_filter, line, x, [this] {
      const KV_Stereo_Frame v1 = voice_1.sum_taps(line, window, minimum_delay);
      const KV_Stereo_Frame v2 = voice_2.sum_taps(line, window, minimum_delay);
      return v2 * gain_2 + v1 * gain_1;
    });
  });
}

void KV_Two_Voice_Harmonic_Generator_Effect_Stereo::update_for_sample_period() {
  filter_cutoff = kv_oversampling::filter_cutoff(rate);
  kv_oversampling::tune(upsampling_filter, downsampling_filter, filter_cutoff, filter_q);
}

void KV_Two_Voice_Harmonic_Generator_Effect_Stereo::reset() {
  upsampling_filter.set_sample_period(oversampled_period);
  downsampling_filter.set_sample_period(oversampled_period);
  line.set_sample_rate(oversampled_rate);
  voice_1.set_sample_period(oversampled_period);
  voice_2.set_sample_period(oversampled_period);
}
