#include "core/lowpass_biquad.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>

#include "signal_helpers.h"

namespace {

constexpr float kBaseRate = 44100.0f;
constexpr float kT = 1.0f / kBaseRate;

bool same_coefficients(const KV_LowPass_BiQuad_Coefficients& a, const KV_LowPass_BiQuad_Coefficients& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// The oversampling filter of the ring modulator and the generators.
KV_LowPass_BiQuad_Mono oversampling_filter() {
  KV_LowPass_BiQuad_Mono f(kT / 2.0f);
  f.set_frequency(0.45f * kBaseRate);
  f.set_q(0.95f);
  return f;
}

TEST(LowPassBiQuad, ConstructionGivesTheCookbookCoefficientsAt10kHz) {
  const double T = 1.0 / 48000.0;
  KV_LowPass_BiQuad_Mono f(static_cast<float>(T));
  const auto& c = f.coefficients();
  EXPECT_EQ(c.cutoff, 10000.0f);
  EXPECT_EQ(c.Q, 0.5f);
  const double w = 2.0 * std::numbers::pi * T * 10000.0;
  const double alpha = std::sin(w);  // Q 0.5
  const double a0 = 1.0 + alpha;
  EXPECT_EQ(c.alpha, c.sin_w);
  EXPECT_NEAR(c.na1, -2.0 * std::cos(w) / a0, 1e-6);
  EXPECT_NEAR(c.na2, (1.0 - alpha) / a0, 1e-6);
  EXPECT_NEAR(c.nb0, (1.0 - std::cos(w)) * 0.5 / a0, 1e-6);
  EXPECT_NEAR(c.nb1, (1.0 - std::cos(w)) / a0, 1e-6);
  EXPECT_EQ(c.nb2, c.nb0);
}

// At twice the base rate with its cutoff at 0.45 x the base rate, the filter
// passes a quarter of the base rate (Q 0.95 lifts it a little), has gain Q at
// the cutoff and falls away from the base Nyquist frequency on.
TEST(LowPassBiQuad, OversamplingFilterGainMatchesItsCoefficients) {
  struct Case {
    float fraction;
    double low, high;
  };
  const Case cases[] = {{0.25f, 1.0, 1.1}, {0.45f, 0.94, 0.96}, {0.5f, 0.7, 0.85}, {0.75f, 0.1, 0.15}};
  for (const Case& k : cases) {
    auto f = oversampling_filter();
    const auto& c = f.coefficients();
    const double freq = k.fraction * kBaseRate, fs = 2.0 * kBaseRate;
    const double measured = kv_test::measured_gain(
        [&](float x) {
          f.process_sample(&x, x);
          return x;
        },
        freq, fs);
    EXPECT_NEAR(measured, kv_test::biquad_gain(c.nb0, c.nb1, c.nb2, c.na1, c.na2, freq, fs), 2e-3) << k.fraction;
    EXPECT_GE(measured, k.low) << k.fraction;
    EXPECT_LE(measured, k.high) << k.fraction;
  }
}

TEST(LowPassBiQuad, UnchangedFrequencyKeepsCoefficientsAndNewOneKeepsHistory) {
  auto f = oversampling_filter();
  const auto before = f.coefficients();
  f.set_frequency(0.45f * kBaseRate);
  EXPECT_TRUE(same_coefficients(before, f.coefficients()));

  float y = 0.0f;
  f.process_sample(&y, 1.0f);
  f.process_sample(&y, 0.5f);
  const float y1 = y;
  f.set_frequency(1000.0f);
  const auto& c = f.coefficients();
  EXPECT_NE(c.nb0, before.nb0);
  f.process_sample(&y, 0.0f);
  // The history (inputs 0.5, 1 and the last two outputs) carries across the change.
  const float expected = ((c.nb0 * 0.0f + c.nb1 * 0.5f) + c.nb2 * 1.0f) - c.na1 * y1 - c.na2 * (before.nb0 * 1.0f);
  EXPECT_EQ(y, expected);
}

TEST(LowPassBiQuad, QIsFlooredAtOneTenThousandth) {
  for (float q : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()}) {
    KV_LowPass_BiQuad_Mono f(kT);
    f.set_q(q);
    EXPECT_EQ(f.coefficients().Q, 0.0001f) << q;
    EXPECT_TRUE(std::isfinite(f.coefficients().na2)) << q;
  }
}

// The sub-octave asks 5000 Hz of a filter at twice a base rate that may be
// below 5 kHz: the filter stays a stable low-pass at 0.45 of its own rate.
TEST(LowPassBiQuad, ACutoffAtOrAboveHalfTheRateStaysStable) {
  constexpr float kSlowT = 1.0f / 8000.0f;
  KV_LowPass_BiQuad_Mono limited(kSlowT), at_limit(kSlowT);
  at_limit.set_frequency(3600.0f);
  for (float asked :
       {4000.0f, 5000.0f, 10000.0f, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()}) {
    limited.set_frequency(asked);
    const auto& c = limited.coefficients();
    EXPECT_EQ(c.na1, at_limit.coefficients().na1) << asked;
    EXPECT_EQ(c.na2, at_limit.coefficients().na2) << asked;
    EXPECT_EQ(c.nb0, at_limit.coefficients().nb0) << asked;
    EXPECT_LT(c.na2, 1.0f) << "poles inside the unit circle";
  }
  for (float asked : {100.0f, 3599.0f}) {
    limited.set_frequency(asked);
    EXPECT_NE(limited.coefficients().na1, at_limit.coefficients().na1) << "below the limit the cutoff holds";
  }
}

TEST(LowPassBiQuad, QChangeMatchesAFreshComputation) {
  // Setting Q after the cutoff must give what computing both at once gives.
  auto f = oversampling_filter();
  KV_LowPass_BiQuad_Mono g(kT / 2.0f);
  g.set_q(0.95f);
  g.set_frequency(0.45f * kBaseRate);
  EXPECT_NEAR(f.coefficients().na1, g.coefficients().na1, 1e-6);
  EXPECT_NEAR(f.coefficients().na2, g.coefficients().na2, 1e-6);
  EXPECT_NEAR(f.coefficients().nb0, g.coefficients().nb0, 1e-6);
}

TEST(LowPassBiQuad, SamePeriodClearsHistoryAndKeepsCoefficients) {
  auto f = oversampling_filter();
  float y = 0.0f;
  for (float x : kv_test::noise(50)) f.process_sample(&y, x);
  const auto before = f.coefficients();
  f.set_sample_period(kT / 2.0f);
  EXPECT_TRUE(same_coefficients(before, f.coefficients()));
  f.process_sample(&y, 1.0f);
  EXPECT_EQ(y, f.coefficients().nb0);

  f.set_sample_period(1.0f / 192000.0f);  // a new period recomputes at the stored cutoff and Q
  EXPECT_EQ(f.coefficients().cutoff, 0.45f * kBaseRate);
  EXPECT_EQ(f.coefficients().Q, 0.95f);
  EXPECT_NE(f.coefficients().nb0, before.nb0);
}

TEST(LowPassBiQuad, BlockEqualsSamplesAndStereoEqualsMonoPerChannel) {
  const auto in_l = kv_test::noise(257, 1), in_r = kv_test::noise(257, 2);
  auto mono_l = oversampling_filter(), mono_r = oversampling_filter(), block = oversampling_filter();
  KV_LowPass_BiQuad_Stereo stereo(kT / 2.0f), stereo_block(kT / 2.0f);
  for (auto* s : {&stereo, &stereo_block}) {
    s->set_frequency(0.45f * kBaseRate);
    s->set_q(0.95f);
  }
  auto block_io = in_l;
  block.process_block(block_io.data(), static_cast<unsigned>(block_io.size()));
  auto sl = in_l, sr = in_r;
  stereo_block.process_block(sl.data(), sr.data(), static_cast<unsigned>(sl.size()));
  for (std::size_t i = 0; i < in_l.size(); ++i) {
    float l, r, ol, or_;
    mono_l.process_sample(&l, in_l[i]);
    mono_r.process_sample(&r, in_r[i]);
    stereo.process_sample(&ol, &or_, in_l[i], in_r[i]);
    ASSERT_EQ(block_io[i], l) << i;
    ASSERT_EQ(ol, l) << i;
    ASSERT_EQ(or_, r) << i;
    ASSERT_EQ(sl[i], l) << i;
    ASSERT_EQ(sr[i], r) << i;
  }
}

}  // namespace
