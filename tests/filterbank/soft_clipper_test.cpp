/*
 * Pins down the clipper's odd cubic, a x^3 + b x |x| + c x up to the knee and a constant level
 * beyond, and the map that turns one drive value into shape, knee and gain. Both types compare a
 * new value with the stored one after clamping, so a value out of range can count as no change.
 */
#include "filterbank/soft_clipper.h"

#include <gtest/gtest.h>

#include <limits>

#include "filterbank/drive_map.h"

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(SoftClipper, DefaultsGiveOnePointFiveXMinusHalfXCubedUpToTheKnee) {
  const KV_Soft_Clipper S;
  // 1.5 * 0.5 - 0.5 * 0.125 = 0.6875, which is exact in binary, so plain equality holds.
  EXPECT_EQ(S.clip(0.5f), 0.6875f);
  EXPECT_EQ(S.clip(-0.5f), -0.6875f);
  EXPECT_EQ(S.clip(1.0f), 1.0f);
  EXPECT_EQ(S.clip(2.0f), 1.0f);
  EXPECT_EQ(S.clip(-2.0f), -1.0f);
  EXPECT_EQ(S.clip(0.0f), 0.0f);
  EXPECT_EQ(S.clip(std::numeric_limits<float>::infinity()), 1.0f);
  EXPECT_EQ(S.coeff_a(), -0.5f);
  EXPECT_EQ(S.coeff_b(), 0.0f);
  EXPECT_EQ(S.coeff_c(), 1.5f);
  EXPECT_EQ(S.clip_level(), 1.0f);
}

TEST(SoftClipper, KneeAndGainAreClampedAndNaNsRaised) {
  struct Case {
    float knee, gain, stored_knee, stored_gain;
  } cases[] = {
      {0.0f, 0.0f, 0.0001f, 0.0001f},   {5.0f, 1.0f, 1.0f, 1.0f}, {kNaN, kNaN, 0.0001f, 0.0001f},
      {-1.0f, -1.0f, 0.0001f, 0.0001f}, {0.3f, 7.0f, 0.3f, 7.0f},
  };
  for (const auto& k : cases) {
    // The knee is held within 0.0001 to 1, while the gain shows only the floor: 7 is kept. NaN
    // lands on the floor for both.
    KV_Soft_Clipper S;
    S.set(0.5f, k.knee, k.gain);
    EXPECT_EQ(S.knee(), k.stored_knee) << k.knee;
    EXPECT_EQ(S.gain(), k.stored_gain) << k.gain;
    EXPECT_NEAR(S.clip_level(), S.gain() * S.knee(), 1e-6f * S.gain());
  }
}

// For the shapes the drive map gives, the cubic rises from slope 3 s g to g K at
// the knee with zero slope, and holds g K beyond.
TEST(SoftClipper, RisesMonotonicallyToGainTimesKneeWithZeroSlopeThere) {
  struct Case {
    float shape, knee, gain;
  } cases[] = {{1.0f / 3.0f, 1.0f, 0.6666667f},
               {0.5555333f, 0.70003f, 0.6666667f},
               {1.0f, 0.1f, 0.6666667f},
               {0.8f, 0.5f, 2.0f}};
  for (const auto& k : cases) {
    KV_Soft_Clipper S;
    S.set(k.shape, k.knee, k.gain);
    const float top = k.gain * k.knee;
    const float h = k.knee * 1e-3f;
    // The tolerance covers the quadratic term: for shape 1 and knee 0.1, b is -20 and h is 0.0001,
    // which takes 0.002 off the slope of 2.
    EXPECT_NEAR(S.clip(h) / h, 3.0f * k.shape * k.gain, 1e-2f);
    EXPECT_NEAR(S.clip(k.knee * 0.9999f), top, 1e-5f);
    EXPECT_EQ(S.clip(k.knee), S.clip_level());
    EXPECT_EQ(S.clip(-10.0f), -S.clip_level());
    float previous = 0.0f;
    for (int i = 1; i <= 100; ++i) {
      const float y = S.clip(k.knee * static_cast<float>(i) / 100.0f);
      // Equal neighbours are allowed, since close to the knee the slope nears 0 and rounding can
      // flatten a step.
      EXPECT_GE(y, previous);
      previous = y;
    }
  }
}

TEST(SoftClipper, ANewShapeAloneRecomputesAndEqualValuesChangeNothing) {
  KV_Soft_Clipper S;
  S.set(0.5f, 5.0f, 1.0f);  // clamps to the stored knee: nothing to do
  EXPECT_EQ(S.coeff_a(), -0.5f);
  S.set(0.8f, 1.0f, 1.0f);
  EXPECT_FLOAT_EQ(S.coeff_a(), 0.4f);   // (3 s - 2) g / K^2
  EXPECT_FLOAT_EQ(S.coeff_b(), -1.8f);  // 3 (1 - 2 s) g / K
  EXPECT_FLOAT_EQ(S.coeff_c(), 2.4f);   // 3 s g
  // Unlike a NaN knee or gain, which goes to the floor, a NaN shape leaves the stored one.
  S.set(kNaN, 1.0f, 1.0f);
  EXPECT_EQ(S.shape(), 0.8f) << "a NaN shape counts as unchanged";
}

TEST(DriveMap, ClampsTheDriveAndMapsItToShapeAndKnee) {
  const KV_Drive_Map fresh;
  EXPECT_EQ(fresh.get_drive(), 0.3333f);
  // The expected values follow shape = (1 + 2 drive) / 3 and knee = 1 - 0.9 drive, so drive 1
  // gives 1 and 0.1.
  EXPECT_FLOAT_EQ(fresh.shape(), 0.5555333f);
  EXPECT_FLOAT_EQ(fresh.knee(), 0.70003f);
  EXPECT_EQ(fresh.gain(), 0.6666667f);

  struct Case {
    float v, drive, shape, knee;
  } cases[] = {
      {0.0f, 0.0001f, 0.3334f, 0.99991f}, {-3.0f, 0.0001f, 0.3334f, 0.99991f},   {kNaN, 0.0001f, 0.3334f, 0.99991f},
      {2.0f, 1.0f, 1.0f, 0.1f},           {0.333f, 0.333f, 0.5553333f, 0.7003f},
  };
  for (const auto& k : cases) {
    // A fresh map holds 0.3333, which differs from each clamped drive in the table, so set must
    // report a change.
    KV_Drive_Map m;
    EXPECT_TRUE(m.set(k.v)) << k.v;
    EXPECT_EQ(m.get_drive(), k.drive);
    EXPECT_FLOAT_EQ(m.shape(), k.shape);
    EXPECT_FLOAT_EQ(m.knee(), k.knee);
    EXPECT_EQ(m.gain(), 0.6666667f);
  }
}

TEST(DriveMap, AnUnchangedDriveAfterClampingIsNotANewOne) {
  KV_Drive_Map m;
  EXPECT_FALSE(m.set(0.3333f));
  // 5 is stored as 1, so the 1 and the 9 that follow change nothing.
  EXPECT_TRUE(m.set(5.0f));
  EXPECT_FALSE(m.set(1.0f));
  EXPECT_FALSE(m.set(9.0f));
  EXPECT_TRUE(m.set(0.3333f));
  EXPECT_FLOAT_EQ(m.shape(), 0.5555333f);
}

}  // namespace
