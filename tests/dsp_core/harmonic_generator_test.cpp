/*
 * Checks the one-voice and two-voice harmonic generators from the outside: test signals go through
 * process_block and the output is judged by amplitude, peak position or finiteness. Pitch shifts
 * are measured by correlating the output with a sine and cosine at the expected frequency, after
 * skipping the onset. The remaining tests cover the filter tuning after a change of rate, the
 * silent default and the agreement between the two generators.
 */
#include "core/harmonic_generator_effect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "signal_helpers.h"

namespace {

constexpr float kRate = 44100.0f;
constexpr float kT = 1.0f / kRate;

// As Pell sets each one up.
void set_up(KV_Harmonic_Generator_Effect_Mono& e, float tone_factor) {
  e.set_output_gain(1.0f);
  e.set_window(0.25f);
  e.set_tone_factor(tone_factor);
  e.set_sample_period(kT);
}

std::vector<float> sine(double f, std::size_t frames) {
  std::vector<float> v(frames);
  for (std::size_t n = 0; n < frames; ++n)
    v[n] = static_cast<float>(0.5 * std::sin(2.0 * std::numbers::pi * f * n / kRate));
  return v;
}

// Correlating with both sine and cosine makes the result independent of phase, and the factor 2/N
// scales it to the peak amplitude. Over a whole number of cycles other whole-cycle frequencies
// cancel: 33075 frames are 0.75 s, which holds 330 cycles of 440 Hz and 660 of 880 Hz.
double amplitude_at(const std::vector<float>& y, double f, std::size_t start) {
  double s = 0.0, c = 0.0;
  for (std::size_t n = start; n < y.size(); ++n) {
    s += y[n] * std::sin(2.0 * std::numbers::pi * f * n / kRate);
    c += y[n] * std::cos(2.0 * std::numbers::pi * f * n / kRate);
  }
  return 2.0 * std::hypot(s, c) / static_cast<double>(y.size() - start);
}

TEST(HarmonicGenerator, ConstructionTunesTheFiltersToPointFourFiveOfTheRate) {
  KV_Harmonic_Generator_Effect_Mono e(kT);
  EXPECT_EQ(e.get_filter_cutoff(), static_cast<float>(0.45 * kRate));
  EXPECT_EQ(e.get_filter_q(), 0.95f);
  EXPECT_EQ(e.filter_coefficients().cutoff, e.get_filter_cutoff());
  EXPECT_EQ(e.filter_coefficients().Q, 0.95f);
  EXPECT_EQ(e.get_oversampled_rate(), 2.0f * kRate);

  // A lower rate must pull the cutoff down with it, from 19845 Hz to about 9922 Hz.
  e.set_sample_period(1.0f / 22050.0f);
  EXPECT_EQ(e.filter_coefficients().cutoff, static_cast<float>(0.45 * e.get_rate()));
}

TEST(HarmonicGenerator, SilentUntilItGetsAnOutputGain) {
  KV_Harmonic_Generator_Effect_Mono e(kT);
  e.set_tone_factor(1.0f);
  auto io = kv_test::noise(4000);
  e.process_block(io.data(), 4000);
  for (float y : io) ASSERT_EQ(y, 0.0f);
}

// Tone factor t plays the input at 1 + t times its pitch (t < 0: 1 - |t|).
TEST(HarmonicGenerator, ToneFactorsShiftThePitch) {
  struct Case {
    float tone_factor;
    double in, out;
  };
  for (const Case& k : {Case{1.0f, 440.0, 880.0}, Case{-0.5f, 440.0, 220.0}, Case{0.5f, 400.0, 600.0}}) {
    KV_Harmonic_Generator_Effect_Mono e(kT);
    set_up(e, k.tone_factor);
    auto io = sine(k.in, 44100);
    e.process_block(io.data(), 44100);
    // Starts 11025 frames in, the length of the 0.25 s window, so the delay line has filled before
    // anything is measured.
    const double shifted = amplitude_at(io, k.out, 11025), original = amplitude_at(io, k.in, 11025);
    // The input amplitude is 0.5, so half of it is 0.25, and 0.2 leaves room for loss in the
    // filters.
    EXPECT_GT(shifted, 0.2) << "half the input amplitude: the inserted zero" << k.tone_factor;
    EXPECT_GT(shifted, 4.0 * original) << k.tone_factor;
  }
}

// At tone factor 0 the ramps stand still: tap 2 at full weight, half a window back.
TEST(HarmonicGenerator, WithoutToneFactorItDelaysByHalfTheWindow) {
  KV_Harmonic_Generator_Effect_Mono e(kT);
  set_up(e, 0.0f);
  std::vector<float> io(8000, 0.0f);
  io[0] = 1.0f;
  e.process_block(io.data(), 8000);
  // Compares magnitudes, so a negative peak would be found as well.
  const auto peak =
      std::max_element(io.begin(), io.end(), [](float a, float b) { return std::fabs(a) < std::fabs(b); });
  // Half of the 0.25 s window is 0.125 s, or 5512.5 frames. The tolerance of 3 covers the half
  // frame and a small shift of the peak by the filters.
  EXPECT_NEAR(static_cast<double>(peak - io.begin()), 0.125 * kRate, 3.0);
}

TEST(HarmonicGenerator, AZeroWindowIsFlooredAndStaysFinite) {
  KV_Harmonic_Generator_Effect_Mono e(kT);
  set_up(e, 1.0f);
  e.set_window(0.0f);
  auto io = kv_test::noise(20000);
  e.process_block(io.data(), 20000);
  for (float y : io) ASSERT_TRUE(std::isfinite(y));
}

// Two voices at one tone factor are one voice at the sum of their gains.
TEST(TwoVoiceHarmonicGenerator, EqualVoicesAddUpToTheSingleVoice) {
  KV_Two_Voice_Harmonic_Generator_Effect_Mono two(kT);
  two.set_window(0.25f);
  two.set_tone_factor_1(0.5f);
  two.set_tone_factor_2(0.5f);
  // The gains add up to 1, the output gain that set_up gives the single voice.
  two.set_gain_1(0.25f);
  two.set_gain_2(0.75f);
  two.set_sample_period(kT);
  KV_Harmonic_Generator_Effect_Mono one(kT);
  set_up(one, 0.5f);
  auto a = sine(300.0, 20000), b = a;
  two.process_block(a.data(), 20000);
  one.process_block(b.data(), 20000);
  // Needs a tolerance because scaling and adding two voices rounds differently from scaling one.
  for (std::size_t n = 0; n < a.size(); ++n) ASSERT_NEAR(a[n], b[n], 1e-5) << n;
}

}  // namespace
