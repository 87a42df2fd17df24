/*
 * Compares low-frequency oscillators with values worked out by hand at very low rates, mostly 8
 * samples per second, where each tick is a large and often exact fraction of a cycle. Constructors
 * take the sample period, the frequency and the start phase in cycles. A tick returns the value at
 * the current phase and then advances, so the first value shows the start phase.
 */
#include "core/oscillators.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr double kPi = std::numbers::pi;

std::vector<float> ticks(KV_Oscillator& o, int n) {
  std::vector<float> v;
  for (int i = 0; i < n; ++i) v.push_back(o.tick());
  return v;
}

TEST(Oscillators, SineAtOneHertzInEighths) {
  KV_Sinusoidal_Oscillator o(1.0f / 8.0f, 1.0f, 0.0f);
  const auto v = ticks(o, 9);
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(v[i], std::sin(kPi * i / 4.0), 1e-6) << i;
}

TEST(Oscillators, ZeroOneSineIsARaisedCosineFromItsStartPhase) {
  KV_Sinusoidal_Zero_One_Oscillator rising(1.0f / 8.0f, 1.0f, 0.0f);
  const auto v = ticks(rising, 9);
  EXPECT_NEAR(v[0], 0.0f, 1e-7);
  EXPECT_NEAR(v[4], 1.0f, 1e-6) << "the maximum half a second later";
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(v[i], std::pow(std::sin(kPi * i / 8.0), 2), 1e-6) << i;

  KV_Sinusoidal_Zero_One_Oscillator from_top(1.0f / 8.0f, 1.0f, 0.5f);
  EXPECT_NEAR(from_top.tick(), 1.0f, 1e-6);
}

TEST(Oscillators, RampWrapsPastOne) {
  KV_Ramp_LFO o(1.0f, 0.25f, 0.5f);
  // Only a phase above 1 wraps: 1.0 itself is returned, and the next step, 1.25, becomes 0.25.
  EXPECT_EQ(ticks(o, 6), (std::vector<float>{0.5f, 0.75f, 1.0f, 0.25f, 0.5f, 0.75f}));
}

TEST(Oscillators, SquareAndSawStartAtMinusOne) {
  KV_Square_Zero_One_LFO square(1.0f / 8.0f, 1.0f, 0.0f);
  EXPECT_EQ(ticks(square, 8), (std::vector<float>{0, 0, 0, 0, 1, 1, 1, 1}));
  KV_Saw_LFO saw(1.0f / 8.0f, 1.0f, 0.0f);
  // The saw is twice the phase minus one, so a step of 1/8 cycle raises it by 0.25.
  EXPECT_EQ(ticks(saw, 5), (std::vector<float>{-1.0f, -0.75f, -0.5f, -0.25f, 0.0f}));
  KV_NO_LFO none(1.0f / 8.0f, 1.0f, 0.0f);
  EXPECT_EQ(ticks(none, 2), (std::vector<float>{0.0f, 0.0f}));
}

TEST(Oscillators, CrossfadeWindowIsABellOverZeroToOne) {
  KV_Ramp_LFO o(1.0f, 0.0f, 0.0f);
  EXPECT_EQ(o.crossfade_window(0.0f), 0.0f);
  // With v = x(1 - x) = 1/4, (32v + 8)v^2 gives 16/16, the peak.
  EXPECT_EQ(o.crossfade_window(0.5f), 1.0f);
  EXPECT_EQ(o.crossfade_window(1.0f), 0.0f);
  EXPECT_EQ(o.crossfade_window(0.25f), 0.4921875f);  // v = 3/16: (6 + 8) x 9/256
  EXPECT_EQ(o.crossfade_window(0.75f), 0.4921875f);
}

TEST(Oscillators, OnlyAChangedSettingRestartsTheCycle) {
  KV_Sinusoidal_Oscillator o(1.0f / 8.0f, 1.0f, 0.0f);
  ticks(o, 3);
  o.set_frequency(1.0f);
  o.set_phase(0.0f);
  o.set_frequency_and_phase(1.0f, 0.0f);
  // Three ticks moved the phase to 3/8 cycle; a restart would give 0 here.
  EXPECT_NEAR(o.tick(), std::sin(3 * kPi / 4.0), 1e-6) << "unchanged settings run on";

  o.set_frequency(2.0f);
  EXPECT_NEAR(o.tick(), 0.0f, 1e-7) << "a new frequency restarts at the start phase";
  EXPECT_NEAR(o.tick(), 1.0f, 1e-6);

  o.set_phase(0.25f);
  EXPECT_NEAR(o.tick(), 1.0f, 1e-6) << "a new phase restarts there";

  // Moves the phase off its start: at 2 Hz the next value without a restart would be 0, not 1.
  ticks(o, 3);
  o.set_sample_period(1.0f / 8.0f);
  EXPECT_NEAR(o.tick(), 1.0f, 1e-6) << "the same period still restarts";
  o.set_sample_period(1.0f / 16.0f);
  EXPECT_NEAR(o.tick(), 1.0f, 1e-6);
  // 2 Hz at a period of 1/16 s steps 1/8 cycle, or pi/4.
  EXPECT_NEAR(o.tick(), std::sin(kPi / 2.0 + kPi / 4.0), 1e-6) << "the new period sets the step";
}

TEST(Oscillators, FmWithoutIndexIsTheCarrierAndRatioRestartsOnlyTheModulator) {
  KV_FM_Oscillator o(1.0f / 8.0f, 1.0f, 0.25f);
  // The modulation index has not been set, so the modulator adds nothing.
  const auto v = ticks(o, 9);
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(v[i], std::sin(kPi / 2.0 + kPi * i / 4.0), 1e-6) << i;

  KV_FM_Oscillator fm(1.0f / 8.0f, 1.0f, 0.0f);
  fm.set_ratio(2.0f);
  fm.set_modulation_index(0.5f);
  // The modulator restarts at sin(0) = 0, so the first value is the carrier's.
  EXPECT_NEAR(fm.tick(), 0.0f, 1e-7);
  // At ratio 2 the modulator has moved 2/8 cycle by the second tick, so m = 1 while the carrier
  // stands at pi/4.
  const double m = std::sin(2.0 * kPi * 2.0 / 8.0);
  EXPECT_NEAR(fm.tick_zero_one(), (std::sin(m * 0.5 + kPi / 4.0) + 1.0) * 0.5, 1e-6);
}

}  // namespace
