/*
 * Checks the contract of the mono and stereo effect interfaces through two small probe subclasses,
 * then the pass and off effects that implement the same interface. The probes log 'u' for
 * update_for_sample_period and 'r' for reset, so a test can compare the exact sequence that
 * set_sample_period leaves in calls. Audio goes through process_block and process_sample in place,
 * and the results are read back from the same buffers. Each test builds its own effects, so no
 * state passes from one test to the next.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "core/off_effect.h"
#include "core/pass_effect.h"

namespace {

// Records which of the interface's operations ran, so that the order of
// set_sample_period's steps can be checked.
class Probe_Mono : public KV_Effect_Mono {
 public:
  explicit Probe_Mono(float T, float k = 1.0f) : KV_Effect_Mono(T) {
    // These run after the base constructor and replace the fields it derived. With T = 1/22050 and
    // k = 2 the oversampled rate starts at 44100 Hz.
    oversampling_factor = k;
    oversampled_period = T / k;
    oversampled_rate = (1.0f / T) * k;
  }
  void process_sample(float* io) override {
    *io += 1.0f;
    ++samples;
  }
  void hook() override {}
  void update_for_sample_period() override { calls.push_back('u'); }
  void reset() override { calls.push_back('r'); }
  std::vector<char> calls;
  int samples = 0;
};

class Probe_Stereo : public KV_Effect_Stereo {
 public:
  explicit Probe_Stereo(float T) : KV_Effect_Stereo(T) {}
  // The channels move in opposite directions, so swapped or repeated channels show up: zeros must
  // become 1 on the left and -1 on the right.
  void process_sample(float* l, float* r) override {
    *l += 1.0f;
    *r -= 1.0f;
  }
  void hook() override {}
  void update_for_sample_period() override { calls.push_back('u'); }
  void reset() override { calls.push_back('r'); }
  std::vector<char> calls;
};

TEST(EffectInterface, ConstructionDerivesTheFiveFields) {
  Probe_Mono e(1.0f / 48000.0f);
  EXPECT_FLOAT_EQ(e.get_period(), 1.0f / 48000.0f);
  EXPECT_FLOAT_EQ(e.get_rate(), 48000.0f);
  EXPECT_FLOAT_EQ(e.get_oversampled_period(), 1.0f / 48000.0f);
  EXPECT_FLOAT_EQ(e.get_oversampled_rate(), 48000.0f);
  EXPECT_EQ(e.get_oversampling_factor(), 1.0f);
  EXPECT_TRUE(e.calls.empty()) << "the constructor calls no virtual operation";
}

TEST(EffectInterface, SamePeriodOnlyResets) {
  const float T = 1.0f / 44100.0f;
  Probe_Mono e(T);
  e.set_sample_period(T);
  EXPECT_EQ(e.calls, (std::vector<char>{'r'}));
  EXPECT_EQ(e.get_period(), T);
}

TEST(EffectInterface, NewPeriodUpdatesThenResets) {
  Probe_Stereo e(1.0f / 44100.0f);
  e.set_sample_period(1.0f / 96000.0f);
  EXPECT_EQ(e.calls, (std::vector<char>{'u', 'r'}));
  EXPECT_FLOAT_EQ(e.get_rate(), 96000.0f);
}

TEST(EffectInterface, OversampledEffectDoublesTheRate) {
  const float T = 1.0f / 44100.0f;
  // Built at a different period, so the expected values can only come from set_sample_period
  // applying the stored factor of 2. Doubling and halving are exact in binary floating point,
  // which allows EXPECT_EQ.
  Probe_Mono e(1.0f / 22050.0f, 2.0f);
  e.set_sample_period(T);
  EXPECT_EQ(e.get_oversampled_period(), T / 2.0f);
  EXPECT_EQ(e.get_oversampled_rate(), (1.0f / T) * 2.0f);
}

TEST(EffectInterface, UnusablePeriodIsRefusedButStillResets) {
  const float T = 1.0f / 44100.0f;
  // NaN fails every ordered comparison and infinity is greater than zero, so a plain sign check
  // would not refuse all four. Each value gets a new probe, so calls must hold one 'r'.
  for (float bad : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
    Probe_Mono e(T);
    e.set_sample_period(bad);
    EXPECT_EQ(e.calls, (std::vector<char>{'r'})) << bad;
    EXPECT_EQ(e.get_period(), T) << bad;
    EXPECT_EQ(e.get_rate(), 1.0f / T) << bad;
  }
}

TEST(EffectInterface, ProcessBlockRunsEverySampleInOrder) {
  Probe_Mono mono(1.0f);
  float buffer[4] = {0, 1, 2, 3};
  mono.process_block(buffer, 0);
  EXPECT_EQ(mono.samples, 0);
  mono.process_block(buffer, 3);
  EXPECT_EQ(mono.samples, 3);
  // 2 + 1 gives 3, while buffer[3] already held 3 and would read 4 if the block ran one sample too
  // far.
  EXPECT_EQ(buffer[2], 3.0f);
  EXPECT_EQ(buffer[3], 3.0f) << "nothing past n is touched";

  Probe_Stereo stereo(1.0f);
  float l[2] = {0, 0}, r[2] = {0, 0};
  stereo.process_block(l, r, 2);
  EXPECT_EQ(l[1], 1.0f);
  EXPECT_EQ(r[1], -1.0f);
}

TEST(PassEffect, LeavesEveryBitAsItIs) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Holds values that arithmetic tends to alter: a negative zero, a NaN, and -1e-40, which is
  // below the smallest normal float and would be lost if denormals were flushed to zero.
  const float input[5] = {0.5f, -0.0f, nan, 1e30f, -1e-40f};
  for (float T : {1.0f / 44100.0f, 1.0f / 8000.0f, 1.0f}) {
    KV_Pass_Effect_Mono mono(T);
    KV_Pass_Effect_Stereo stereo(T);
    float m[5], l[5], r[5];
    std::copy(input, input + 5, m);
    std::copy(input, input + 5, l);
    std::copy(input, input + 5, r);
    mono.set_sample_period(T * 2.0f);
    mono.process_block(m, 5);
    mono.process_sample(m);
    stereo.process_block(l, r, 5);
    stereo.process_sample(l, r);
    // Compares bytes because == would reject an unchanged NaN and accept 0.0 in place of -0.0.
    EXPECT_EQ(std::memcmp(m, input, sizeof input), 0);
    EXPECT_EQ(std::memcmp(l, input, sizeof input), 0);
    EXPECT_EQ(std::memcmp(r, input, sizeof input), 0);
  }
}

TEST(OffEffect, WritesZerosWhateverTheInput) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  KV_Off_Effect_Mono mono(1.0f / 44100.0f);
  KV_Off_Effect_Stereo stereo(1.0f / 44100.0f);
  // NaN or infinity times zero is NaN, so muting by multiplication would fail here; the zeros have
  // to be stored.
  float m[4] = {nan, inf, -inf, 7.0f};
  float l[4] = {nan, inf, 1.0f, 7.0f}, r[4] = {-inf, nan, 2.0f, 7.0f};
  mono.process_block(m, 3);
  stereo.process_block(l, r, 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(m[i], 0.0f);
    EXPECT_EQ(l[i], 0.0f);
    EXPECT_EQ(r[i], 0.0f);
  }
  EXPECT_EQ(m[3], 7.0f) << "nothing past n is touched";
  EXPECT_EQ(r[3], 7.0f);
  float one = nan, two = inf;
  mono.process_sample(&one);
  stereo.process_sample(&one, &two);
  EXPECT_EQ(one, 0.0f);
  EXPECT_EQ(two, 0.0f);
}

}  // namespace
