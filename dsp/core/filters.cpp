/*
 * Recomputes the coefficients of five kinds of filter when a setting changes and runs blocks of
 * samples through them in place. Setters store a changed value and rebuild what depends on it, so
 * the per-sample step works from ready numbers. The coefficients are shared by both channels,
 * while each channel has its own history. A coefficient setter leaves the history alone and the
 * sound carries on; set_sample_period, or clear in the all-passes, empties it.
 */
#include "filters.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "change_test.h"

namespace {

constexpr double kPi = std::numbers::pi;

// The product is formed in double and rounded once, on its way to float.
float pi_times(float T) { return static_cast<float>(kPi * static_cast<double>(T)); }

template <class State, class Coefficients>
void run(State& s, const Coefficients& c, float* io, unsigned n) {
  for (unsigned i = 0; i < n; ++i) io[i] = s.step(c, io[i]);
}

// One pass serves both channels, each with its own state and the same coefficients. The input is
// read as an argument before the result overwrites it, so working in place loses nothing.
template <class State, class Coefficients>
void run(State& left, State& right, const Coefficients& c, float* io_left, float* io_right, unsigned n) {
  for (unsigned i = 0; i < n; ++i) {
    io_left[i] = left.step(c, io_left[i]);
    io_right[i] = right.step(c, io_right[i]);
  }
}

// Peaking Q outside 0.1 ... 0.95 is limited; one below 0.1 or not finite becomes 0.1.
float limited_peaking_q(float Q) {
  if (!(std::isfinite(Q) && Q >= 0.1f)) return 0.1f;
  return std::min(Q, 0.95f);
}

// K / Q must stay finite.
float limited_zoelzer_q(float Q) { return Q >= 0.001f ? Q : 0.001f; }

// A negative or zero capacity would leave the lines no place to write.
unsigned usable_capacity(int capacity) { return capacity >= 1 ? static_cast<unsigned>(capacity) : 1u; }

// y = x[n - D] + (x - y[n - D]) (-g).
float first_order_all_pass(float x_D, float y_D, float in, float minus_g) { return x_D + (in - y_D) * minus_g; }

}  // namespace

// The cutoff and resonance defaults are already in place when the body runs, so f and q are valid
// from the start. At 48 kHz with 1000 Hz, pi_T * cutoff is about 0.0654 and f about 0.131;
// resonance 0.5 gives q = 0.4.
KV_Chamberlain_Coefficients::KV_Chamberlain_Coefficients(float T) : period(T), pi_T(pi_times(T)) {
  f = static_cast<float>(2.0 * std::sin(static_cast<double>(pi_T * cutoff)));
  q = static_cast<float>((1.0 - static_cast<double>(resonance)) * 0.8);
}

void KV_Chamberlain_Coefficients::set_frequency(float Hz) {
  if (kv_same_or_nan(Hz, cutoff)) return;
  cutoff = Hz;
  f = static_cast<float>(2.0 * std::sin(static_cast<double>(pi_T * cutoff)));
}

// More resonance means less damping: 0 gives q = 0.8 and 1 gives q = 0, where nothing damps the
// band state. f does not depend on resonance and stays.
void KV_Chamberlain_Coefficients::set_resonance(float r) {
  if (kv_same_or_nan(r, resonance)) return;
  resonance = r;
  q = static_cast<float>((1.0 - static_cast<double>(resonance)) * 0.8);
}

void KV_Chamberlain_Coefficients::set_sample_period(float T) {
  if (kv_same_or_nan(T, period)) return;
  period = T;
  // pi_T has to be renewed before f, which is computed from it. q does not depend on the period.
  pi_T = pi_times(T);
  f = static_cast<float>(2.0 * std::sin(static_cast<double>(pi_T * cutoff)));
}

template <unsigned channels>
void KV_LowPass_Chamberlain_Base<channels>::set_sample_period(float T) {
  c.set_sample_period(T);
  // The states are emptied even when the period is unchanged and the call above did nothing,
  // because callers use this method as the reset.
  for (auto& state : s) state = {};
}

// The member templates are defined in this file, so other files can link only to the channel
// counts instantiated here. These lines must follow the definitions above, since an explicit
// instantiation covers just the members already defined.
template class KV_LowPass_Chamberlain_Base<1>;
template class KV_LowPass_Chamberlain_Base<2>;

void KV_LowPass_Chamberlain_Mono::process_block(float* io, unsigned n) { run(s[0], c, io, n); }
void KV_LowPass_Chamberlain_Stereo::process_block(float* io_left, float* io_right, unsigned n) {
  run(s[0], s[1], c, io_left, io_right, n);
}

KV_Peaking_Tone_Coefficients::KV_Peaking_Tone_Coefficients(float T) : period(T), pi_T(pi_times(T)) { compute(); }

void KV_Peaking_Tone_Coefficients::compute() {
  // A is the square root of the linear gain at the centre, since the response there is A squared:
  // 20 dB gives A = 3.162 and a gain of 10. At 0 dB A is 1, so numerator and denominator are equal
  // and the signal passes unchanged.
  A = static_cast<float>(std::pow(10.0, static_cast<double>(gain) * 0.025));
  w = 2.0f * pi_T * frequency;
  alpha = sinf(w) / (2.0f * Q);
  // Dividing every coefficient by a0 makes the factor of the current output 1, which the history's
  // step relies on, as it has no term for it.
  a0 = 1.0f + alpha / A;
  const float cos_w = cosf(w);
  n.nb0 = (1.0f + alpha * A) / a0;
  n.nb1 = (-2.0f * cos_w) / a0;
  n.nb2 = (1.0f - alpha * A) / a0;
  n.na1 = (-2.0f * cos_w) / a0;
  n.na2 = (1.0f - alpha / A) / a0;
}

namespace {

// Stores a changed value in field, one of c's, and recomputes c.
template <class Coefficients>
void recompute_on_change(Coefficients& c, float& field, float value) {
  // The test compares with the stored value, so a limit must be applied before the call. A peaking
  // Q of 5 arrives as 0.95, and sending 5 again finds 0.95 stored and recomputes nothing.
  if (kv_same_or_nan(value, field)) return;
  field = value;
  c.compute();
}

// A changed period recomputes the peaking or Zoelzer coefficients.
template <class Coefficients>
void change_period(Coefficients& c, float T) {
  if (kv_same_or_nan(T, c.period)) return;
  c.period = T;
  // compute reads pi_T and not period, so pi_T must be renewed first.
  c.pi_T = pi_times(T);
  c.compute();
}

}  // namespace

template <unsigned channels>
void KV_Peaking_Tone_Base<channels>::set_frequency(float Hz) {
  recompute_on_change(c, c.frequency, Hz);
}
template <unsigned channels>
void KV_Peaking_Tone_Base<channels>::set_gain(float dB) {
  recompute_on_change(c, c.gain, dB);
}
// The limit comes before the change test, so a NaN is not ignored here as in the frequency and
// gain setters but sets Q to 0.1.
template <unsigned channels>
void KV_Peaking_Tone_Base<channels>::set_q(float Q) {
  recompute_on_change(c, c.Q, limited_peaking_q(Q));
}
template <unsigned channels>
void KV_Peaking_Tone_Base<channels>::set_sample_period(float T) {
  change_period(c, T);
  for (auto& history : h) history = {};
}

template class KV_Peaking_Tone_Base<1>;
template class KV_Peaking_Tone_Base<2>;

void KV_Peaking_Tone_Mono::process_block(float* io, unsigned n) { run(h[0], c.n, io, n); }
void KV_Peaking_Tone_Stereo::process_block(float* io_left, float* io_right, unsigned n) {
  run(h[0], h[1], c.n, io_left, io_right, n);
}

KV_Zoelzer_Coefficients::KV_Zoelzer_Coefficients(float T) : period(T), pi_T(pi_times(T)) { compute(); }

// K is the prewarped cutoff. At 48 kHz and 12000 Hz it is tan(pi / 4) = 1; with Q = 0.5, a0 is 4,
// na1 and na2 are 0, and the input weights are 0.25, 0.5 and 0.25. They add up to 1, so a constant
// signal keeps its level.
void KV_Zoelzer_Coefficients::compute() {
  pi_T_cutoff = pi_T * cutoff;
  K = tanf(pi_T_cutoff);
  const float K2 = K * K;
  const float a0 = 1.0f + K / Q + K2;
  n.na1 = (2.0f * (K2 - 1.0f)) / a0;
  n.na2 = (1.0f - K / Q + K2) / a0;
  n.nb0 = K2 / a0;
  n.nb1 = (2.0f * K2) / a0;
  n.nb2 = K2 / a0;
}

template <unsigned channels>
void KV_LowPass_Zoelzer_Base<channels>::set_frequency(float Hz) {
  recompute_on_change(c, c.cutoff, Hz);
}
template <unsigned channels>
void KV_LowPass_Zoelzer_Base<channels>::set_q(float Q) {
  recompute_on_change(c, c.Q, limited_zoelzer_q(Q));
}
template <unsigned channels>
void KV_LowPass_Zoelzer_Base<channels>::set_sample_period(float T) {
  change_period(c, T);
  for (auto& history : h) history = {};
}

template class KV_LowPass_Zoelzer_Base<1>;
template class KV_LowPass_Zoelzer_Base<2>;

void KV_LowPass_Zoelzer_Mono::process_block(float* io, unsigned n) { run(h[0], c.n, io, n); }
void KV_LowPass_Zoelzer_Stereo::process_block(float* io_left, float* io_right, unsigned n) {
  run(h[0], h[1], c.n, io_left, io_right, n);
}

// In the initialiser list capacity means the int parameter, which is limited separately for each
// line and for the member. set_delay runs in the body because it needs the member capacity.
template <class Line>
KV_First_Order_All_Pass_Base<Line>::KV_First_Order_All_Pass_Base(int capacity, unsigned delay, float g)
    : minus_g(-g),
      outputs(usable_capacity(capacity)),
      inputs(usable_capacity(capacity)),
      g(g),
      capacity(usable_capacity(capacity)) {
  set_delay(delay);
}

template <class Line>
void KV_First_Order_All_Pass_Base<Line>::set_delay(unsigned samples) {
  // With a capacity of 100, 0 becomes 1 and 250 becomes 100.
  delay = std::min(std::max(samples, 1u), capacity);
}

template <class Line>
void KV_First_Order_All_Pass_Base<Line>::set_coefficient(float new_g) {
  // Both fields must change together: the sample loop uses only minus_g.
  g = new_g;
  minus_g = -new_g;
}

template <class Line>
void KV_First_Order_All_Pass_Base<Line>::clear() {
  outputs.clear();
  inputs.clear();
}

template class KV_First_Order_All_Pass_Base<KV_Sample_Delay_Line_Mono>;
template class KV_First_Order_All_Pass_Base<KV_Sample_Delay_Line_Stereo>;

void KV_First_Order_All_Pass_Mono::process_sample(float* out, float in) {
  float x_D, y_D;
  // Both lines are read before either is written, so the reads see only earlier samples. With g =
  // 0.5, a delay of 1 and empty lines, the input 1, 0, 0 gives -0.5, 0.75, 0.375.
  inputs.read(delay, &x_D);
  outputs.read(delay, &y_D);
  const float y = first_order_all_pass(x_D, y_D, in, minus_g);
  outputs.write(y);
  inputs.write(in);
  *out = y;
}

void KV_First_Order_All_Pass_Mono::process_block(float* io, unsigned n) {
  for (unsigned i = 0; i < n; ++i) process_sample(io + i, io[i]);
}

void KV_First_Order_All_Pass_Stereo::process_sample(float* out_left, float* out_right, float in_left, float in_right) {
  float x_l, x_r, y_l, y_r;
  inputs.read(delay, &x_l, &x_r);
  outputs.read(delay, &y_l, &y_r);
  const float l = first_order_all_pass(x_l, y_l, in_left, minus_g);
  const float r = first_order_all_pass(x_r, y_r, in_right, minus_g);
  outputs.write(l, r);
  inputs.write(in_left, in_right);
  *out_left = l;
  *out_right = r;
}

void KV_First_Order_All_Pass_Stereo::process_block(float* io_left, float* io_right, unsigned n) {
  for (unsigned i = 0; i < n; ++i) process_sample(io_left + i, io_right + i, io_left[i], io_right[i]);
}

// The poles lie at radius R and the angle theta. R = 0.5 and cos theta = 0.5 give a1 = -0.5 and a2
// = 0.25. At the initial R = 1, a2 is 1 and both halves of the filter match, so from an empty
// history the output equals the input.
void KV_Second_Order_All_Pass_Coefficients::compute() {
  a1 = static_cast<float>(-2.0 * static_cast<double>(R) * static_cast<double>(cos_theta));
  a2 = R * R;
}

template <unsigned channels>
void KV_Second_Order_All_Pass_Base<channels>::set_radius(float R) {
  recompute_on_change(c, c.R, R);
}
template <unsigned channels>
void KV_Second_Order_All_Pass_Base<channels>::set_cos(float cos_theta) {
  recompute_on_change(c, c.cos_theta, cos_theta);
}
// No test stands before the store, so the caller must pass a number: a NaN would go straight into
// a1.
template <unsigned channels>
void KV_Second_Order_All_Pass_Base<channels>::recompute_cos(float cos_theta) {
  c.cos_theta = cos_theta;
  c.compute();
}
template <unsigned channels>
void KV_Second_Order_All_Pass_Base<channels>::clear() {
  for (auto& history : h) history = {};
}

template class KV_Second_Order_All_Pass_Base<1>;
template class KV_Second_Order_All_Pass_Base<2>;

void KV_Second_Order_All_Pass_Mono::process_block(float* io, unsigned n) { run(h[0], c, io, n); }
void KV_Second_Order_All_Pass_Stereo::process_block(float* io_left, float* io_right, unsigned n) {
  run(h[0], h[1], c, io_left, io_right, n);
}
