/*
 * Checks how the filter effect routes one set of parameters into a bank of twelve ladders, of
 * which one is current. The effect stores cutoff, resonance and drive; a setter passes its value
 * on to the current ladder, and selecting another ladder hands it the stored values. A ladder left
 * behind keeps its coefficients and state, so the tests look into single ladders as well as at the
 * effect's output. The audio tests compare floats exactly, which holds only while both sides do
 * the same arithmetic in the same order.
 */
#include "filterbank/filter_effect.h"

#include <gtest/gtest.h>

#include <limits>
#include <typeinfo>
#include <vector>

#include "../dsp_core/signal_helpers.h"
#include "effect_helpers.h"

namespace {

constexpr float kT = 1.0f / 44100.0f;

// Cutoff, resonance and gain are compared exactly, while shape and knee get GoogleTest's tolerance
// of 4 ULPs because they are computed from the drive. Resonance is fixed at 0.5, so this fits only
// ladders whose resonance was left alone.
void expect_ladder(const KV_Nonlinear_Ladder_Base_Mono& l, float cutoff, float shape, float knee, float gain) {
  EXPECT_EQ(l.coefficients().cutoff, cutoff);
  EXPECT_EQ(l.coefficients().resonance, 0.5f);
  EXPECT_FLOAT_EQ(l.coefficients().clipper.shape(), shape);
  EXPECT_FLOAT_EQ(l.coefficients().clipper.knee(), knee);
  EXPECT_EQ(l.coefficients().clipper.gain(), gain);
}

TEST(FilterEffect, AfterConstructionTheOneStageLowPassRunsAt880HzWithTheDefaultDrive) {
  KV_Filter_Effect_Mono e(kT);
  EXPECT_EQ(e.get_oversampling_factor(), 1.0f);
  EXPECT_EQ(e.get_resonance(), 0.5f);
  EXPECT_EQ(e.get_cutoff(), 880.0f);
  EXPECT_EQ(e.get_drive_map().get_drive(), 0.3333f);
  EXPECT_EQ(e.get_drive_map().gain(), 0.6666667f);
  EXPECT_EQ(e.get_current_ladder(), e.get_ladder(0));
  // The expected values fit shape = (1 + 2d) / 3 and knee = 1 - 0.9d: d = 0.3333 gives 1.6666 / 3
  // = 0.55553 and 1 - 0.29997 = 0.70003.
  expect_ladder(*e.get_ladder(0), 880.0f, 0.5555333f, 0.70003f, 0.6666667f);
  for (unsigned i = 1; i < 12; ++i) {
    SCOPED_TRACE(i);
    expect_ladder(*e.get_ladder(i), 1000.0f, 0.5f, 1.0f, 1.0f);
    EXPECT_EQ(e.get_ladder(i)->get_period(), kT) << "built with the effect's own period";
  }
}

TEST(FilterEffect, SelectTypePicksTheLadderByIndexAndAnythingOutOfRangeIsLadderZero) {
  struct Case {
    unsigned index, ladder;
  } cases[] = {{7, 7}, {8, 8}, {11, 11}, {3, 3}, {12, 0}, {4294967295u, 0}};
  KV_Filter_Effect_Mono e(kT);
  // Set while ladder 0 is current, so another ladder can show shape 1 and knee 0.1 only if
  // select_type hands over the stored drive.
  e.set_drive(1.0f);
  for (const auto& k : cases) {
    e.select_type(k.index);
    EXPECT_EQ(e.get_current_ladder(), e.get_ladder(k.ladder)) << k.index;
    expect_ladder(*e.get_ladder(k.ladder), 880.0f, 1.0f, 0.1f, 0.6666667f);
  }
  const auto& ladder_7 = *e.get_ladder(7);
  EXPECT_EQ(typeid(ladder_7), typeid(KV_Nonlinear_BP_Ladder_Effect_Mono));
  const auto& ladder_8 = *e.get_ladder(8);
  EXPECT_EQ(typeid(ladder_8), typeid(KV_One_Stage_Nonlinear_HP_Ladder_Effect_Mono));
}

TEST(FilterEffect, ParametersReachOnlyTheCurrentLadderAndTheNewlySelectedOne) {
  KV_Filter_Effect_Mono e(kT);
  e.set_cutoff(440.0f);
  e.set_resonance(0.9f);
  e.select_type(5);
  EXPECT_EQ(e.get_ladder(5)->coefficients().cutoff, 440.0f);
  EXPECT_EQ(e.get_ladder(5)->coefficients().resonance, 0.9f);
  EXPECT_EQ(e.get_ladder(0)->coefficients().cutoff, 440.0f) << "the previous ladder keeps what it had";
  // Ladder 5 is current from here on, so neither call may touch ladder 0. Drive 0 is raised to
  // 0.0001, which gives shape 1.0002 / 3 = 0.3334.
  e.set_cutoff(2000.0f);
  e.set_drive(0.0f);
  EXPECT_EQ(e.get_ladder(0)->coefficients().cutoff, 440.0f);
  EXPECT_FLOAT_EQ(e.get_ladder(5)->coefficients().clipper.shape(), 0.3334f);
  EXPECT_FLOAT_EQ(e.get_ladder(5)->coefficients().clipper.knee(), 0.99991f);
  EXPECT_FLOAT_EQ(e.get_ladder(0)->coefficients().clipper.shape(), 0.5555333f);
  EXPECT_EQ(e.get_ladder(1)->coefficients().cutoff, 1000.0f);
}

TEST(FilterEffect, DriveIsClampedAndAnUnchangedDriveIsNotReapplied) {
  KV_Filter_Effect_Mono e(kT);
  e.set_drive(2.0f);
  EXPECT_EQ(e.get_drive_map().get_drive(), 1.0f);
  EXPECT_EQ(e.get_ladder(0)->coefficients().clipper.shape(), 1.0f);
  EXPECT_FLOAT_EQ(e.get_ladder(0)->coefficients().clipper.knee(), 0.1f);
  e.set_drive(0.333f);
  EXPECT_FLOAT_EQ(e.get_ladder(0)->coefficients().clipper.shape(), 0.5553333f);
  // NaN must land on the lower bound. It compares false with everything, so the order of the
  // comparisons in a clamp decides where it ends up.
  e.set_drive(std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(e.get_drive_map().get_drive(), 0.0001f);
}

// The ladder that a selection leaves keeps its state and continues from it:
// the effect's output is exactly a lone ladder's that skips the other segments.
TEST(FilterEffect, ALadderSelectedAwayAndBackContinuesFromItsStateWithNoGainOfItsOwn) {
  KV_Filter_Effect_Mono e(kT);
  KV_One_Stage_Nonlinear_Ladder_Effect_Mono lone(kT);
  lone.set_cutoff(880.0f);
  lone.set_saturation(e.get_drive_map().shape(), e.get_drive_map().knee(), e.get_drive_map().gain());
  const auto x = kv_test::noise(300);
  for (unsigned segment = 0; segment < 3; ++segment) {
    auto y = x, expected = x;
    e.process_block(y.data(), 300);
    lone.process_block(expected.data(), 300);
    EXPECT_EQ(y, expected) << "segment " << segment;
    e.select_type(9);
    // This pass advances ladder 9 and its output is dropped; the lone ladder gets no matching
    // call. Selecting 0 again must therefore leave that ladder's state alone.
    y = x;
    e.process_block(y.data(), 300);
    e.select_type(0);
  }
}

TEST(FilterEffect, SetSamplePeriodClearsEveryLadderNotOnlyTheCurrentOne) {
  KV_Filter_Effect_Mono e(kT);
  kv_test::expect_same_period_clears_every_type(e, kT, 12);
}

TEST(FilterEffect, StereoFedTheSameSignalOnBothChannelsEqualsMono) {
  KV_Filter_Effect_Mono mono(kT);
  KV_Filter_Effect_Stereo stereo(kT);
  const auto x = kv_test::noise(500);
  for (unsigned type : {0u, 6u, 11u}) {
    mono.set_drive(0.8f);
    stereo.set_drive(0.8f);
    mono.set_cutoff(3000.0f);
    stereo.set_cutoff(3000.0f);
    mono.select_type(type);
    stereo.select_type(type);
    auto m = x, l = x, r = x;
    mono.process_block(m.data(), 500);
    stereo.process_block(l.data(), r.data(), 500);
    EXPECT_EQ(l, m) << type;
    EXPECT_EQ(r, m) << type;
  }
}

}  // namespace
