// Claims that hold for every ladder class of the bank, Mono and Stereo.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <tuple>
#include <vector>

#include "../dsp_core/signal_helpers.h"
#include "ladder_cases.h"

namespace {

constexpr float kT = 1.0f / 44100.0f;

class LadderFamily : public ::testing::TestWithParam<kv_test::Ladder_Case> {};

// Takes x by value and processes the copy, so callers can reuse their input. The effect keeps its
// state, so a second call continues where the first ended.
std::vector<float> run_mono(KV_Effect_Mono& e, std::vector<float> x) {
  e.process_block(x.data(), static_cast<unsigned>(x.size()));
  return x;
}

TEST_P(LadderFamily, StereoFedTheSameSignalOnBothChannelsEqualsMono) {
  auto mono = GetParam().mono(kT);
  auto stereo = GetParam().stereo(kT);
  const auto x = kv_test::noise(3000);
  // Exact equality requires the stereo ladder to do the mono arithmetic per channel, without any
  // crosstalk.
  const auto expected = run_mono(*mono, x);
  auto left = x, right = x;
  stereo->process_block(left.data(), right.data(), static_cast<unsigned>(x.size()));
  EXPECT_EQ(left, expected);
  EXPECT_EQ(right, expected);
}

TEST_P(LadderFamily, BlocksEqualSampleBySampleAndLeaveTheSameState) {
  // The lengths add up to 373, the part of the noise used in the loop; the 200 samples after it
  // are kept for the final state check.
  const unsigned lengths[] = {0, 1, 7, 64, 301};
  const auto x = kv_test::noise(373 + 200);
  const auto tail = std::vector<float>(x.begin() + 373, x.end());
  constexpr float canary = 12345.0f;

  auto by_sample = GetParam().mono(kT);
  auto by_block = GetParam().mono(kT);
  auto stereo_by_sample = GetParam().stereo(kT);
  auto stereo_by_block = GetParam().stereo(kT);
  std::vector<float> expected, expected_right, got, got_right;
  unsigned at = 0;
  for (unsigned n : lengths) {
    // One guard value on either side of the n samples, which therefore start at index 1; a block
    // loop that runs too far overwrites the last one.
    std::vector<float> block(n + 2, canary), left(n + 2, canary), right(n + 2, canary);
    for (unsigned i = 0; i < n; ++i) {
      // The right channel gets the inverted signal, so swapped or shared channel state shows up as
      // a difference.
      float y = x[at + i], l = x[at + i], r = -x[at + i];
      by_sample->process_sample(&y);
      stereo_by_sample->process_sample(&l, &r);
      expected.push_back(y);
      expected_right.push_back(r);
      block[i + 1] = left[i + 1] = x[at + i];
      right[i + 1] = -x[at + i];
    }
    by_block->process_block(block.data() + 1, n);
    stereo_by_block->process_block(left.data() + 1, right.data() + 1, n);
    ASSERT_EQ(block.front(), canary);
    ASSERT_EQ(block.back(), canary) << "wrote past " << n << " samples";
    ASSERT_EQ(left.back(), canary);
    ASSERT_EQ(right.back(), canary);
    got.insert(got.end(), block.begin() + 1, block.end() - 1);
    got_right.insert(got_right.end(), right.begin() + 1, right.end() - 1);
    // Compares the left channel of the stereo block with the mono results for the same n samples,
    // which ties the stereo block path to the mono sample path.
    EXPECT_EQ(std::vector<float>(left.begin() + 1, left.end() - 1),
              std::vector<float>(expected.end() - n, expected.end()));
    at += n;
  }
  EXPECT_EQ(got, expected);
  EXPECT_EQ(got_right, expected_right);
  // Compares the states through what they produce: any difference left after the blocks has 200
  // more samples in which to appear.
  EXPECT_EQ(run_mono(*by_block, tail), run_mono(*by_sample, tail)) << "final states differ";
}

TEST_P(LadderFamily, SetSamplePeriodWithTheSamePeriodClearsTheStateAndKeepsTheSettings) {
  const auto x = kv_test::noise(1500);
  auto used = GetParam().mono(kT);
  auto fresh = GetParam().mono(kT);
  run_mono(*used, x);
  // The period is unchanged, so the coefficients must stay as the setters left them. If the
  // formants were mapped again through the sine, 2480 Hz would move from about 0.17667 to 0.17644
  // and the output would no longer match the fresh ladder.
  used->set_sample_period(kT);
  EXPECT_EQ(run_mono(*used, x), run_mono(*fresh, x));

  auto stereo = GetParam().stereo(kT);
  auto left = x, right = x;
  stereo->process_block(left.data(), right.data(), 1500);
  stereo->set_sample_period(kT);
  left = x;
  right = x;
  stereo->process_block(left.data(), right.data(), 1500);
  EXPECT_EQ(left, run_mono(*GetParam().mono(kT), x));
}

TEST_P(LadderFamily, ZeroInputGivesExactZerosAfterConstructionAndAfterReset) {
  const std::vector<float> zeros(600, 0.0f);
  auto mono = GetParam().mono(kT);
  EXPECT_EQ(run_mono(*mono, zeros), zeros);
  run_mono(*mono, kv_test::noise(600));
  // Both the noise before it and this call matter: without the reset, the filters would still be
  // ringing when the zeros arrive.
  mono->set_sample_period(kT);
  EXPECT_EQ(run_mono(*mono, zeros), zeros);

  auto stereo = GetParam().stereo(kT);
  auto left = zeros, right = zeros;
  stereo->process_block(left.data(), right.data(), 600);
  EXPECT_EQ(left, zeros);
  EXPECT_EQ(right, zeros);
}

INSTANTIATE_TEST_SUITE_P(EveryLadder, LadderFamily, ::testing::ValuesIn(kv_test::all_ladder_cases()),
                         [](const auto& info) { return info.param.name; });

}  // namespace

namespace {

class LadderStability : public ::testing::TestWithParam<std::tuple<kv_test::Ladder_Case, float>> {};

// The cutoff sweeps the whole parameter range, 0 to 16 kHz, three times a second
// under a full-scale input: at 32 kHz its top lies beyond the stable range of an
// uncapped stage.
TEST_P(LadderStability, HardDrivenSelfOscillatingAndModulatedEverySampleStaysFiniteAndBounded) {
  const auto& [ladder, rate] = GetParam();
  auto e = ladder.mono(1.0f / rate);
  // Has to follow construction, because the factory has already set resonance 0.9 and a milder
  // saturation.
  kv_test::drive_hard(*e);
  // A quarter of a second covers three quarters of a sweep cycle. The top comes after a sixth of a
  // second, at sample 5333 of 8000 for 32 kHz.
  const auto x = kv_test::noise(static_cast<std::size_t>(rate / 4));
  float peak = 0.0f;
  for (std::size_t i = 0; i < x.size(); ++i) {
    const double phase = 2.0 * std::numbers::pi * 3.0 * static_cast<double>(i) / rate;
    // Starts at 0 Hz, where the cosine is 1, and reaches 16000 Hz where it is -1. The coefficients
    // change before each sample, so the state never gets to settle.
    kv_test::sweep(*e, static_cast<float>(8000.0 - 8000.0 * std::cos(phase)));
    float y = x[i];
    e->process_sample(&y);
    // Checked inside the loop so that the failure names the first bad sample; std::max could also
    // let a NaN slip past the peak.
    ASSERT_TRUE(std::isfinite(y)) << "at sample " << i;
    peak = std::max(peak, std::fabs(y));
  }
  EXPECT_LT(peak, 100.0f);
}

INSTANTIATE_TEST_SUITE_P(EveryLadderAtEveryRate, LadderStability,
                         ::testing::Combine(::testing::ValuesIn(kv_test::all_ladder_cases()),
                                            ::testing::Values(32000.0f, 44100.0f, 48000.0f, 96000.0f)),
                         [](const auto& info) {
                           // Test names may not contain a decimal point, so the rate is cast to
                           // int first, as in "_32000". Adding it keeps the names of one ladder's
                           // four rates distinct.
                           return std::get<0>(info.param).name + "_" +
                                  std::to_string(static_cast<int>(std::get<1>(info.param)));
                         });

}  // namespace
