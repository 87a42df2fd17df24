/*
 * Shifts pitch by writing doubled-rate input into a delay line and reading it back through taps
 * whose delay keeps moving. The core class owns the two filters, the line and the window; the
 * derived classes own the voices and hand them to run_voices() with a mix function. Setters change
 * voices and filters between blocks, and a block then works on local copies of that state and
 * stores them back at its end. After a rate change, reset() carries the new doubled rate to
 * filters, line and voices.
 */
#include "harmonic_generator_effect.h"

#include <cmath>

#include "harmonic_generator_lanes.h"
#include "oversampling.h"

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

}  // namespace

// The ramps start stopped, at 0 Hz. At phase 0 the bell weighs tap a with 0, at phase 0.5 it
// weighs tap b with 1, so one tap is at full level while the other jumps.
KV_Harmonic_Voice::KV_Harmonic_Voice(float oversampled_period)
    : ramp_a(oversampled_period, 0.0f, 0.0f), ramp_b(oversampled_period, 0.0f, 0.5f) {}

void KV_Harmonic_Voice::set_tone_factor(float t, float window) {
  // Sending the same factor again must not restart the sweep, which would be heard as a jump.
  if (t == tone_factor) return;
  // Stored first because set_window() reads it for both direction and speed.
  tone_factor = t;
  set_window(window);
}

// The ramps run forward only, so the sign of the factor goes into sweep_down. With t = -0.5 and a
// window of 0.2 s they run at 2.5 Hz: the delay grows 2.5 * 0.2 = 0.5 s per second and the input
// plays at half pitch. The window must not be 0; change_window() sees to that.
void KV_Harmonic_Voice::set_window(float window) {
  sweep_down = tone_factor < 0.0f;
  const float Hz = fabsf(tone_factor) / window;
  ramp_a.set_frequency(Hz);
  ramp_b.set_frequency(Hz);
}

// Takes the doubled-rate period, since the block loop ticks both ramps twice per input frame.
void KV_Harmonic_Voice::set_sample_period(float oversampled_period) {
  ramp_a.set_sample_period(oversampled_period);
  ramp_b.set_sample_period(oversampled_period);
}

// The base is built first, so its rate is ready for the default cutoff. Filters, minimum delay and
// line all get doubled-rate values: at 48 kHz the line runs at 96 kHz.
template <class Pass, class Filter, class Line>
KV_Harmonic_Generator_Core<Pass, Filter, Line>::KV_Harmonic_Generator_Core(float T)
    : Pass(T),
      window(kDefaultWindow),
      upsampling_filter(T / 2.0f),
      downsampling_filter(T / 2.0f),
      filter_cutoff(kv_oversampling::filter_cutoff(this->rate)),
      filter_q(kv_oversampling::kFilterQ),
      minimum_delay(minimum_delay_for(T / 2.0f)),
      line((1.0f / T) * 2.0f, kLineSeconds) {
  kv_oversampling::run_at_twice_the_rate(T, this->oversampling_factor, this->oversampled_rate,
                                         this->oversampled_period);
  kv_oversampling::tune(upsampling_filter, downsampling_filter, filter_cutoff, filter_q);
}

// Both filters are always tuned together. The cutoff is stored as given and lasts until
// update_for_sample_period() replaces it with the default for the new rate.
template <class Pass, class Filter, class Line>
void KV_Harmonic_Generator_Core<Pass, Filter, Line>::set_filter_cutoff(float Hz) {
  filter_cutoff = Hz;
  kv_oversampling::tune(upsampling_filter, downsampling_filter, filter_cutoff, filter_q);
}

template <class Pass, class Filter, class Line>
void KV_Harmonic_Generator_Core<Pass, Filter, Line>::set_filter_q(float q) {
  filter_q = q;
  kv_oversampling::tune(upsampling_filter, downsampling_filter, filter_cutoff, filter_q);
}

// A cutoff kept from a higher rate would sit above the new Nyquist frequency
// and make the filters unstable.
template <class Pass, class Filter, class Line>
void KV_Harmonic_Generator_Core<Pass, Filter, Line>::update_for_sample_period() {
  // A cutoff chosen by the user is lost here, while filter_q is kept.
  filter_cutoff = kv_oversampling::filter_cutoff(this->rate);
  kv_oversampling::tune(upsampling_filter, downsampling_filter, filter_cutoff, filter_q);
}

template <class Pass, class Filter, class Line>
void KV_Harmonic_Generator_Core<Pass, Filter, Line>::reset() {
  // Reads the base's doubled-rate values, so these must be up to date before reset() is called.
  upsampling_filter.set_sample_period(this->oversampled_period);
  downsampling_filter.set_sample_period(this->oversampled_period);
  line.set_sample_rate(this->oversampled_rate);
}

template <class Pass, class Filter, class Line>
bool KV_Harmonic_Generator_Core<Pass, Filter, Line>::change_window(float seconds) {
  const float w = limited_window(seconds);
  // Compared after limiting: 0 and 0.0005 both become 0.001, so the second call returns false and
  // the caller leaves its ramps running.
  if (w == window) return false;
  window = w;
  minimum_delay = minimum_delay_for(this->oversampled_period);
  return true;
}

template <class Pass, class Filter, class Line>
template <unsigned channels, class Mix, class... Voices>
void KV_Harmonic_Generator_Core<Pass, Filter, Line>::run_voices(float* const* io, unsigned n, Mix mix, float gain,
                                                                Voices&... voices) {
  using namespace kv_harmonic_lanes;
  using F = Frame<channels>;
  constexpr unsigned V = sizeof...(Voices);
  // From here to the end of the loop the members are out of date; the locals hold the running
  // state.
  History<F> up = History<F>::of(upsampling_filter), down = History<F>::of(downsampling_filter);
  const KV_LowPass_BiQuad_Coefficients& cu = upsampling_filter.coefficients();
  const KV_LowPass_BiQuad_Coefficients& cd = downsampling_filter.coefficients();
  // Samples go straight into the line's own storage, but the positions are a copy until
  // continue_from().
  Line_Cursor<F, channels> cursor(line);
  // Braces expand left to right, so sweeps[k] belongs to the k-th voice passed, the index that mix
  // uses.
  Sweep sweeps[V] = {Sweep(voices, window, minimum_delay, cursor.line)...};
  for (unsigned i = 0; i < n; ++i) {
    Taps taps[V];
    // Gives the taps of both doubled-rate samples at once, which works because the ramps don't
    // depend on what the line holds.
    for (unsigned k = 0; k < V; ++k) taps[k] = sweeps[k].next();
    // first is 0 for the taps of the first doubled-rate sample and 2 for those of the second.
    const auto sum = [&](unsigned first) { return [&, first](unsigned k) { return cursor.mix(taps[k], first); }; };
    const F u0 = up.step(cu, gather<F>(io, i));
    // The zero between input frames doubles the rate; the filter smooths the gaps.
    const F u1 = up.step(cu, F{});
    cursor.write(u0);
    // Must come before the second write, because taps are read relative to the line's current
    // position.
    const F ya = mix(sum(0));
    cursor.write(u1);
    const F yb = mix(sum(2));
    // The result is dropped to return to the input rate, but the step is needed to keep the
    // filter's history complete.
    down.step(cd, ya);
    scatter(io, i, gain * down.step(cd, yb));
  }
  // Without storing the state back, the next block would resume from old history and click at the
  // boundary.
  up.put_back(upsampling_filter);
  down.put_back(downsampling_filter);
  unsigned k = 0;
  (sweeps[k++].put_back(voices), ...);
  line.continue_from(cursor.line);
}

template <class Pass, class Filter, class Line>
KV_Harmonic_Generator_Effect_Base<Pass, Filter, Line>::KV_Harmonic_Generator_Effect_Base(float T)
    : KV_Harmonic_Generator_Core<Pass, Filter, Line>(T), voice(T / 2.0f) {}

template <class Pass, class Filter, class Line>
void KV_Harmonic_Generator_Effect_Base<Pass, Filter, Line>::set_tone_factor(float t) {
  voice.set_tone_factor(t, this->window);
}

template <class Pass, class Filter, class Line>
void KV_Harmonic_Generator_Effect_Base<Pass, Filter, Line>::set_window(float seconds) {
  // Passes the limited window, not seconds, so the voice never divides by 0.
  if (this->change_window(seconds)) voice.set_window(this->window);
}

template <class Pass, class Filter, class Line>
void KV_Harmonic_Generator_Effect_Base<Pass, Filter, Line>::reset() {
  KV_Harmonic_Generator_Core<Pass, Filter, Line>::reset();
  // Only the ramps are touched; tone factor, window and gain survive a reset.
  voice.set_sample_period(this->oversampled_period);
}

template <class Pass, class Filter, class Line>
KV_Two_Voice_Harmonic_Generator_Effect_Base<Pass, Filter, Line>::KV_Two_Voice_Harmonic_Generator_Effect_Base(float T)
    : KV_Harmonic_Generator_Core<Pass, Filter, Line>(T), voice_1(T / 2.0f), voice_2(T / 2.0f) {}

// Leaves voice_2's ramps alone, so the two sweeps need not be in step.
template <class Pass, class Filter, class Line>
void KV_Two_Voice_Harmonic_Generator_Effect_Base<Pass, Filter, Line>::set_tone_factor_1(float t) {
  voice_1.set_tone_factor(t, this->window);
}

template <class Pass, class Filter, class Line>
void KV_Two_Voice_Harmonic_Generator_Effect_Base<Pass, Filter, Line>::set_tone_factor_2(float t) {
  voice_2.set_tone_factor(t, this->window);
}

template <class Pass, class Filter, class Line>
void KV_Two_Voice_Harmonic_Generator_Effect_Base<Pass, Filter, Line>::set_window(float seconds) {
  if (!this->change_window(seconds)) return;
  voice_1.set_window(this->window);
  voice_2.set_window(this->window);
}

template <class Pass, class Filter, class Line>
void KV_Two_Voice_Harmonic_Generator_Effect_Base<Pass, Filter, Line>::reset() {
  KV_Harmonic_Generator_Core<Pass, Filter, Line>::reset();
  voice_1.set_sample_period(this->oversampled_period);
  voice_2.set_sample_period(this->oversampled_period);
}

// The template bodies are in this file, so other code can use only the combinations listed here. A
// new one needs its own lines.
template class KV_Harmonic_Generator_Core<KV_Pass_Effect_Mono, KV_LowPass_BiQuad_Mono,
                                          KV_Fractional_Delay_Line_Linear_Interpolation_Mono>;
template class KV_Harmonic_Generator_Core<KV_Pass_Effect_Stereo, KV_LowPass_BiQuad_Stereo,
                                          KV_Fractional_Delay_Line_Linear_Interpolation_Stereo>;
template class KV_Harmonic_Generator_Effect_Base<KV_Pass_Effect_Mono, KV_LowPass_BiQuad_Mono,
                                                 KV_Fractional_Delay_Line_Linear_Interpolation_Mono>;
template class KV_Harmonic_Generator_Effect_Base<KV_Pass_Effect_Stereo, KV_LowPass_BiQuad_Stereo,
                                                 KV_Fractional_Delay_Line_Linear_Interpolation_Stereo>;
template class KV_Two_Voice_Harmonic_Generator_Effect_Base<KV_Pass_Effect_Mono, KV_LowPass_BiQuad_Mono,
                                                           KV_Fractional_Delay_Line_Linear_Interpolation_Mono>;
template class KV_Two_Voice_Harmonic_Generator_Effect_Base<KV_Pass_Effect_Stereo, KV_LowPass_BiQuad_Stereo,
                                                           KV_Fractional_Delay_Line_Linear_Interpolation_Stereo>;

// Defined here rather than in the header because run<1>() needs the body of run_voices(), a member
// template that the instantiations above don't cover.
void KV_Harmonic_Generator_Effect_Mono::process_block(float* io, unsigned n) {
  float* const channels[] = {io};
  run<1>(channels, n);
}

void KV_Harmonic_Generator_Effect_Stereo::process_block(float* left, float* right, unsigned n) {
  float* const channels[] = {left, right};
  // Both channels share the tap positions, so left and right stay aligned in time.
  run<2>(channels, n);
}

void KV_Two_Voice_Harmonic_Generator_Effect_Mono::process_block(float* io, unsigned n) {
  float* const channels[] = {io};
  run<1>(channels, n);
}

// Here the voice gains are applied inside the mix, before the downsampling filter, and the final
// gain is 1; the one-voice effects apply theirs after it.
void KV_Two_Voice_Harmonic_Generator_Effect_Stereo::process_block(float* left, float* right, unsigned n) {
  float* const channels[] = {left, right};
  run<2>(channels, n);
}
