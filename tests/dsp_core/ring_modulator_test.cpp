/*
 * Checks a ring modulator that runs at twice the base rate: first its filter settings, then its
 * output for a carrier at 0 Hz and for a constant input. The output tests set the frequency first
 * and the sample period after it.
 */
#include "core/ring_modulator_effect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "signal_helpers.h"

namespace {

constexpr float kRate = 44100.0f;
constexpr float kT = 1.0f / kRate;

TEST(RingModulator, FiltersSitAtPointFourFiveOfTheBaseRateAtTwiceTheRate) {
  KV_Ring_Modulator_Effect_Mono e(kT);
  EXPECT_EQ(e.get_oversampling_factor(), 2.0f);
  EXPECT_EQ(e.get_oversampled_period(), kT * 0.5f);
  // 0.45 x 44100 = 19845 Hz, just under half the base rate.
  EXPECT_EQ(e.filter_coefficients().cutoff, static_cast<float>(0.45 * kRate));
  EXPECT_EQ(e.filter_coefficients().Q, 0.95f);
  EXPECT_EQ(e.filter_coefficients().period, kT / 2.0f);

  // The cutoff follows a new rate.
  e.set_sample_period(1.0f / 32000.0f);
  // Uses the effect's own rate, since 1/32000 is rounded in float and its reciprocal need not be
  // exactly 32000.
  EXPECT_EQ(e.filter_coefficients().cutoff, static_cast<float>(0.45 * e.get_rate()));
  EXPECT_EQ(e.filter_coefficients().period, 1.0f / 64000.0f);
}

TEST(RingModulator, ACarrierAtZeroHertzIsSilence) {
  KV_Ring_Modulator_Effect_Mono e(kT);
  e.set_frequency(0.0f);
  e.set_sample_period(kT);
  auto io = kv_test::noise(1000);
  e.process_block(io.data(), 1000);
  for (float y : io) ASSERT_EQ(y, 0.0f);
}

// Direct current times the carrier is the carrier, at half the amplitude since
// nothing makes up for the inserted zero.
TEST(RingModulator, DirectCurrentBecomesTheCarrierAtHalfAmplitude) {
  KV_Ring_Modulator_Effect_Mono e(kT);
  e.set_frequency(1000.0f);
  e.set_sample_period(kT);
  // The step ignores the sine it is offered and feeds a constant 1. The carrier's phase does not
  // matter, because the helper combines sine and cosine correlations.
  const double amplitude = kv_test::measured_gain(
      [&](float) {
        float x = 1.0f;
        e.process_sample(&x);
        return x;
      },
      1000.0, kRate);
  EXPECT_NEAR(amplitude, 0.5, 0.02);
}

}  // namespace
