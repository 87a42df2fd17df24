#include "core/delay_lines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "signal_helpers.h"

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(FractionalDelayLine, SizeIsTheCeilingOfTheFloatProduct) {
  KV_Fractional_Delay_Line_Linear_Interpolation_Mono harmonic(88200.0f, 0.6f);
  EXPECT_EQ(harmonic.get_size(), 52921u);
  EXPECT_EQ(harmonic.get_store_length(), 2u * 52921u);
  KV_Fractional_Delay_Line_Linear_Interpolation_Mono vibrato(44100.0f, 1.0f);
  EXPECT_EQ(vibrato.get_size(), 44100u);
}

// Rate 4 Hz: delays in seconds are exact quarters of a sample count.
class FractionalReads : public ::testing::Test {
 protected:
  FractionalReads() {
    for (float x : {1.0f, 2.0f, 4.0f, 8.0f, 16.0f}) line.write(x);  // x[n-1] = 16, x[n-2] = 8, ...
  }
  float read(float seconds) const {
    float y;
    line.read(&y, seconds);
    return y;
  }
  KV_Fractional_Delay_Line_Linear_Interpolation_Mono line{4.0f, 4.0f};  // 16 positions
};

TEST_F(FractionalReads, InterpolateBetweenNeighbours) {
  EXPECT_EQ(read(0.25f), 16.0f) << "one sample: the latest write";
  EXPECT_EQ(read(0.5625f), 0.75f * 8.0f + 0.25f * 4.0f) << "2.25 samples";
  EXPECT_EQ(read(1.0f), 2.0f) << "four samples";
}

TEST_F(FractionalReads, AnyDelayStaysInsideTheLine) {
  EXPECT_EQ(read(-1.0f), 16.0f);
  EXPECT_EQ(read(0.0f), 16.0f);
  EXPECT_EQ(read(kNaN), 16.0f) << "NaN goes to the shortest delay";
  EXPECT_EQ(read(-kInf), 16.0f);
  EXPECT_EQ(read(100.0f), 0.0f) << "size - 1 samples: the oldest position (never written)";
  EXPECT_EQ(read(kInf), 0.0f);
  EXPECT_EQ(read(3.75f), 0.0f);
}

TEST_F(FractionalReads, SameRateEmptiesAndKeepsTheSize) {
  line.set_sample_rate(4.0f);
  EXPECT_EQ(line.get_size(), 16u);
  EXPECT_EQ(read(0.25f), 0.0f);
  line.write(3.0f);
  EXPECT_EQ(read(0.25f), 3.0f);
  line.set_sample_rate(8.0f);
  EXPECT_EQ(line.get_size(), 32u);
  EXPECT_EQ(line.get_store_length(), 64u);
  EXPECT_EQ(read(0.125f), 0.0f);
}

TEST(FractionalDelayLine, DegenerateLengthsStillHoldOneSampleOfDelay) {
  for (float seconds : {0.0f, -1.0f, kNaN}) {
    KV_Fractional_Delay_Line_Linear_Interpolation_Mono line(44100.0f, seconds);
    line.write(5.0f);
    float y;
    line.read(&y, 1.0f);
    EXPECT_EQ(y, 5.0f) << seconds;
  }
}

TEST(FractionalDelayLine, StereoMovesBothChannelsAsTwoMonoLines) {
  const auto l = kv_test::noise(300, 3), r = kv_test::noise(300, 4);
  KV_Fractional_Delay_Line_Linear_Interpolation_Stereo stereo(1000.0f, 0.1f);
  KV_Fractional_Delay_Line_Linear_Interpolation_Mono left(1000.0f, 0.1f), right(1000.0f, 0.1f);
  for (std::size_t i = 0; i < l.size(); ++i) {
    stereo.write(l[i], r[i]);
    left.write(l[i]);
    right.write(r[i]);
    const float delay = 0.001f * static_cast<float>(i % 120);
    float sl, sr, ml, mr;
    stereo.read(&sl, &sr, delay);
    left.read(&ml, delay);
    right.read(&mr, delay);
    ASSERT_EQ(sl, ml) << i;
    ASSERT_EQ(sr, mr) << i;
  }
}

TEST(SampleDelayLine, ReadsWholeSampleDelaysWithinItsCapacity) {
  KV_Sample_Delay_Line_Mono line(4);
  for (float x : {1.0f, 2.0f, 3.0f, 4.0f, 5.0f}) line.write(x);
  float y = -1.0f;
  line.read(1, &y);
  EXPECT_EQ(y, 5.0f);
  line.read(4, &y);
  EXPECT_EQ(y, 2.0f);
  line.read(0, &y);
  EXPECT_EQ(y, 0.0f);
  line.read(5, &y);
  EXPECT_EQ(y, 0.0f);
  line.clear();
  line.read(1, &y);
  EXPECT_EQ(y, 0.0f);

  KV_Sample_Delay_Line_Stereo stereo(2);
  stereo.write(1.0f, -1.0f);
  stereo.write(2.0f, -2.0f);
  float l, r;
  stereo.read(2, &l, &r);
  EXPECT_EQ(l, 1.0f);
  EXPECT_EQ(r, -1.0f);
}

TEST(SampleDelayLine, ZeroCapacityStillWritesSafely) {
  KV_Sample_Delay_Line_Mono line(0);
  line.write(1.0f);
  float y;
  line.read(1, &y);
  EXPECT_EQ(y, 1.0f);
}

}  // namespace
