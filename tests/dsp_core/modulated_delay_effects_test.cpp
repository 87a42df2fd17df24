/*
 * Drives a vibrato delay and an allpass vibrator with signals whose outputs have closed forms. A
 * ramp shows the delay at each sample, an impulse shows echo positions and gains, and equal stereo
 * inputs reveal a sweep that differs between channels. Each effect is built from a sample period,
 * then set, then run in place, so a buffer holds input before the call and output after it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "core/allpass_vibrator_effect.h"
#include "core/vibrato_delay_effect.h"

namespace {

constexpr float kRate = 44100.0f;
constexpr float kT = 1.0f / kRate;

TEST(VibratoDelay, WithoutDepthTheShortestDelayIsOneSample) {
  KV_Vibrato_Delay_Effect_Mono e(kT);
  e.set_depth(0.0f);
  e.set_delay(0.0f);  // raised to two periods
  std::vector<float> io{1.0f, 2.0f, 3.0f, 4.0f};
  e.process_block(io.data(), 4);
  EXPECT_NEAR(io[0], 0.0f, 1e-5);
  EXPECT_NEAR(io[1], 1.0f, 1e-5);
  EXPECT_NEAR(io[2], 2.0f, 1e-5);
  EXPECT_NEAR(io[3], 3.0f, 1e-5);
}

// Fed a ramp x[n] = n, the output tells the delay: n - y = m - 1 samples.
TEST(VibratoDelay, SweepsBetweenTheDelayAndDelayPlusDepthOncePerCycle) {
  KV_Vibrato_Delay_Effect_Mono e(kT);
  e.set_rate(1.0f);
  e.set_delay(0.01f);
  e.set_depth(0.01f);
  for (int n = 0; n < 44100; ++n) {
    float x = static_cast<float>(n);
    e.process_sample(&x);
    // Skips the start, where the line does not yet hold enough of the ramp: at n = 0 the delay is
    // already 441 - 1 samples.
    if (n < 1000) continue;
    // The sweep is sin^2, starting at its minimum: m is 441 at n = 0 and 882 half a second later,
    // at n = 22050.
    const double s = std::pow(std::sin(std::numbers::pi * n / kRate), 2);
    const double m = kRate * (0.01 + 0.01 * s);
    ASSERT_NEAR(n - x, m - 1.0, 0.02) << n;
  }
}

TEST(VibratoDelay, DelaysBeyondTheLineReadItsOldestPosition) {
  KV_Vibrato_Delay_Effect_Mono e(kT);
  e.set_depth(0.0f);
  e.set_delay(2.0f);  // the line holds 1 s
  std::vector<float> io(44100, 0.0f);
  io[0] = 1.0f;
  e.process_block(io.data(), 44100);
  // The 88200 samples asked for are cut to m = 44099, which by the m - 1 rule above is a lag of
  // 44098.
  for (int n = 0; n < 44100; ++n) ASSERT_NEAR(io[n], n == 44098 ? 1.0f : 0.0f, 1e-6) << n;
}

class AllpassImpulse : public ::testing::Test {
 protected:
  // An exact delay of M = 8 samples at a rate of 1024 Hz.
  std::vector<float> impulse_response(float g, int length = 40) {
    KV_Allpass_Vibrator_Effect_Mono e(1.0f / 1024.0f);
    e.set_depth(0.0f);
    // Powers of two keep period and delay exact in float, so nothing is interpolated into
    // neighbouring samples and the tests can demand exact zeros between echoes.
    e.set_delay(8.0f / 1024.0f);
    e.set_coefficient(g);
    std::vector<float> io(length, 0.0f);
    io[0] = 1.0f;
    e.process_block(io.data(), length);
    return io;
  }
};

TEST_F(AllpassImpulse, EchoesEveryDelayWithAlternatingDecay) {
  const auto y = impulse_response(0.7f);
  // The expected values are g, 1 - g^2, -g(1 - g^2) and g^2(1 - g^2).
  EXPECT_FLOAT_EQ(y[0], 0.7f);
  EXPECT_FLOAT_EQ(y[8], 0.51f);
  EXPECT_FLOAT_EQ(y[16], -0.357f);
  EXPECT_FLOAT_EQ(y[24], 0.2499f);
  for (int n = 0; n < 40; ++n)
    if (n % 8 != 0) {
      EXPECT_EQ(y[n], 0.0f) << n;
    }
}

TEST_F(AllpassImpulse, WithoutCoefficientItIsAPlainDelay) {
  const auto y = impulse_response(0.0f);
  for (int n = 0; n < 40; ++n) EXPECT_EQ(y[n], n == 8 ? 1.0f : 0.0f) << n;
}

// At |g| = 1 the loop would keep its energy for ever and the line would grow.
TEST_F(AllpassImpulse, CoefficientIsLimitedSoThatTheLoopLosesEnergy) {
  for (float g : {1.0f, 5.0f}) {
    const auto y = impulse_response(g);
    EXPECT_FLOAT_EQ(y[0], 0.999f) << g;
    EXPECT_NEAR(y[8], 1.0 - 0.999 * 0.999, 1e-6) << g;
    // Each pass is scaled by 0.999 at most, so about 0.001999 at 8 falls to 0.001997 at 16.
    EXPECT_LT(std::fabs(y[16]), std::fabs(y[8])) << g;
  }
  EXPECT_FLOAT_EQ(impulse_response(-1.0f)[0], -0.999f);
  EXPECT_EQ(impulse_response(std::nanf(""))[8], 1.0f) << "NaN gives no feedback";
}

TEST(AllpassVibrator, StereoChannelsShareTheSweep) {
  KV_Allpass_Vibrator_Effect_Stereo e(kT);
  e.set_rate(5.0f);
  std::vector<float> l(2000), r(2000);
  for (int n = 0; n < 2000; ++n) l[n] = r[n] = std::sin(0.05f * n);
  e.process_block(l.data(), r.data(), 2000);
  // Exact equality fails if the sweep moves on between the two channels of a frame.
  EXPECT_EQ(l, r);
}

}  // namespace
