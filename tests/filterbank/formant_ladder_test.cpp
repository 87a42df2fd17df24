/*
 * Checks the formant ladders from their coefficients up to their frequency response. Each stage
 * feeds one clipped input to three resonant bands and passes the sum of their outputs to the next
 * stage; the two kinds differ in whether band 1 contributes its band-pass or its low-pass value.
 * The stages run at twice the sample rate, so frequencies are mapped with half the period. A
 * setter maps a formant linearly and a period change maps it through a sine, so the order of these
 * calls decides which coefficients a test sees. The reference model repeats the arithmetic
 * operation by operation, since its results are compared exactly.
 */
#include "filterbank/formant_ladder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "response_helpers.h"

namespace {

constexpr float kT = 1.0f / 44100.0f;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Halves the period in float and multiplies in double before rounding once. The tests compare
// against this value exactly, so the order of these steps matters. At 44.1 kHz it is about
// 3.562e-5.
float scale_for(float T) { return static_cast<float>(std::numbers::pi * static_cast<double>(T / 2.0f)); }

TEST(FormantLadder, ConstructionPutsTheDefaultFormantsOnTheSineMapping) {
  KV_Four_Stage_Nonlinear_LPFormant_Ladder_Effect_Stereo l(kT);
  EXPECT_EQ(l.get_oversampling_factor(), 2.0f);
  EXPECT_EQ(l.get_oversampled_period(), kT / 2.0f);
  EXPECT_EQ(l.get_oversampled_rate(), 2.0f / kT);
  const auto& c = l.coefficients();
  const float scale = scale_for(kT);
  EXPECT_EQ(c.cutoff_scale, scale);
  EXPECT_EQ(c.linear_scale, scale + scale);
  EXPECT_EQ(c.resonance, 0.5f);
  // Damping is (1 - resonance) * 0.8, here 0.5 * 0.8.
  EXPECT_EQ(c.damping, 0.4f);
  const float defaults[3] = {400.0f, 800.0f, 1000.0f};
  for (unsigned k = 0; k < 3; ++k) {
    EXPECT_EQ(c.formant[k], defaults[k]);
    EXPECT_EQ(c.coefficient[k], 2.0f * std::sin(defaults[k] * scale));
  }
  // With its defaults the clipper follows 1.5x - 0.5x^3 at this point: 0.75 - 0.0625 = 0.6875.
  EXPECT_EQ(c.clipper.clip(0.5f), 0.6875f) << "the clipper keeps its own defaults";
  EXPECT_EQ(l.get_oversampler().interpolation_coefficients().cutoff, (1.0f / kT) * 0.25f);
  EXPECT_EQ(l.get_oversampler().decimation_coefficients().Q, 0.95f);
}

TEST(FormantLadder, SettersUseTheLinearMappingAndAPeriodChangeTheSineMapping) {
  KV_One_Stage_Nonlinear_Formant_Ladder_Effect_Mono l(kT);
  l.set_formant_1(1000.0f);
  l.set_formant_3(3800.0f);
  EXPECT_NEAR(l.coefficients().coefficient[0], 0.071238f, 1e-6f);
  EXPECT_EQ(l.coefficients().coefficient[0], 1000.0f * l.coefficients().linear_scale);
  EXPECT_NEAR(l.coefficients().coefficient[2], 0.27070f, 1e-5f);

  constexpr float T2 = 1.0f / 48000.0f;
  // Recomputes the three coefficients from the stored frequencies, including formant 2, which was
  // never set and still has its default of 800 Hz.
  l.set_sample_period(T2);
  EXPECT_EQ(l.coefficients().coefficient[0], 2.0f * std::sin(1000.0f * scale_for(T2)));
  EXPECT_EQ(l.coefficients().coefficient[1], 2.0f * std::sin(800.0f * scale_for(T2)));
  EXPECT_NEAR(l.coefficients().coefficient[2], 2.0 * std::sin(3800.0 * std::numbers::pi * T2 / 2.0), 1e-6);
  l.set_formant_1(1000.0f);
  EXPECT_EQ(l.coefficients().coefficient[0], 1000.0f * (scale_for(T2) + scale_for(T2)))
      << "the stored frequency is mapped again, linearly";

  l.set_resonance(1.0f);
  EXPECT_EQ(l.coefficients().damping, 0.0f);
  l.set_resonance(0.0f);
  EXPECT_EQ(l.coefficients().damping, 0.8f);
  // NaN is ignored, so the 0 from the call before remains.
  l.set_resonance(kNaN);
  EXPECT_EQ(l.coefficients().resonance, 0.0f);
}

TEST(FormantLadder, BandCoefficientsAreCappedWhereTheRateIsTooLowForTheVowel) {
  constexpr float T8k = 1.0f / 8000.0f;
  KV_Four_Stage_Nonlinear_Formant_Ladder_Effect_Mono l(T8k);
  l.set_formant_1(260.0f);
  l.set_formant_2(3500.0f);
  l.set_formant_3(3800.0f);  // pi 3800 / 8000 = 1.49: past a stage's stable range
  EXPECT_EQ(l.coefficients().coefficient[0], 260.0f * l.coefficients().linear_scale);
  EXPECT_EQ(l.coefficients().coefficient[2], 1.2f);
  // Resonance 1 takes the damping of stage 1 down to 0, the hardest setting for stability, while
  // band 3 sits at the cap.
  l.set_resonance(1.0f);
  for (float x : kv_test::noise(8000)) {
    l.process_sample(&x);
    ASSERT_TRUE(std::isfinite(x));
    ASSERT_LT(std::fabs(x), 100.0f);
  }
  // Here the sine mapping would give 2 sin(0.746), about 1.36, which is still above the cap of
  // 1.2.
  l.set_sample_period(1.0f / 7999.0f);
  EXPECT_EQ(l.coefficients().coefficient[2], 1.2f) << "the sine mapping is capped as well";
}

// Each kind's step as it reads: three bands per stage fed one saturated input,
// stage 1's bands damped by the resonance, later ones by 1.
std::vector<float> reference_formant(bool low_pass_band_1, unsigned N, float resonance, const std::vector<float>& x) {
  kv_test::Reference_Oversampler oversample(kT);
  const KV_Soft_Clipper S;
  // Adds the scale to itself before multiplying, just as linear_scale is formed, so that the
  // products round alike. The largest, for 2480 Hz, is about 0.177, far below the cap.
  const float f[3] = {530.0f * (scale_for(kT) + scale_for(kT)), 1840.0f * (scale_for(kT) + scale_for(kT)),
                      2480.0f * (scale_for(kT) + scale_for(kT))};
  const float d = static_cast<float>((1.0 - resonance) * 0.8);
  // Captured by reference in the lambda, so the state carries over from one oversampled step to
  // the next and from one input sample to the next.
  float L[4][3] = {}, B[4][3] = {}, H[4][3] = {};
  std::vector<float> y;
  for (float in : x) {
    y.push_back(oversample(in, [&](float u) {
      float w = u;
      for (unsigned s = 0; s < N; ++s) {
        const float v = S.clip(w);
        for (unsigned k = 0; k < 3; ++k) {
          // The order is part of the recurrence: low uses the old band value, high uses the new
          // low and the old band, and band then uses the new high. Swapping lines or regrouping
          // the terms changes the result.
          L[s][k] = L[s][k] + f[k] * B[s][k];
          H[s][k] = (v - L[s][k]) - (s == 0 ? d : 1.0f) * B[s][k];
          B[s][k] = H[s][k] * f[k] + B[s][k];
        }
        // The bands are added from left to right; another grouping could round differently and
        // break the exact match.
        w = ((low_pass_band_1 ? L[s][0] : B[s][0]) + B[s][1]) + B[s][2];
      }
      return w;
    }));
  }
  return y;
}

template <class Ladder>
std::vector<float> run(float resonance, std::vector<float> x) {
  // The formants go in through the setters, so the ladder is on the linear mapping that the
  // reference uses. The saturation stays at its default, like the reference's own clipper.
  Ladder l(kT);
  l.set_formant_1(530.0f);
  l.set_formant_2(1840.0f);
  l.set_formant_3(2480.0f);
  l.set_resonance(resonance);
  l.process_block(x.data(), static_cast<unsigned>(x.size()));
  return x;
}

TEST(FormantLadder, EveryKindFollowsItsStageRecurrence) {
  const auto x = kv_test::noise(800);
  // The two ends of the resonance range: damping 0.8 and 0 in stage 1.
  for (float r : {0.0f, 1.0f}) {
    EXPECT_EQ(run<KV_One_Stage_Nonlinear_Formant_Ladder_Effect_Mono>(r, x), reference_formant(false, 1, r, x));
    EXPECT_EQ(run<KV_Two_Stage_Nonlinear_Formant_Ladder_Effect_Mono>(r, x), reference_formant(false, 2, r, x));
    EXPECT_EQ(run<KV_Three_Stage_Nonlinear_Formant_Ladder_Effect_Mono>(r, x), reference_formant(false, 3, r, x));
    EXPECT_EQ(run<KV_Four_Stage_Nonlinear_Formant_Ladder_Effect_Mono>(r, x), reference_formant(false, 4, r, x));
    EXPECT_EQ(run<KV_One_Stage_Nonlinear_LPFormant_Ladder_Effect_Mono>(r, x), reference_formant(true, 1, r, x));
    EXPECT_EQ(run<KV_Two_Stage_Nonlinear_LPFormant_Ladder_Effect_Mono>(r, x), reference_formant(true, 2, r, x));
    EXPECT_EQ(run<KV_Three_Stage_Nonlinear_LPFormant_Ladder_Effect_Mono>(r, x), reference_formant(true, 3, r, x));
    EXPECT_EQ(run<KV_Four_Stage_Nonlinear_LPFormant_Ladder_Effect_Mono>(r, x), reference_formant(true, 4, r, x));
  }
}

template <class Ladder>
float settle(float x) {
  Ladder l(kT);
  float y = 0.0f;
  // Half a second at 44.1 kHz for the transients to die out. y is reloaded on each pass because
  // process_sample overwrites it with the output.
  for (int i = 0; i < 22050; ++i) {
    y = x;
    l.process_sample(&y);
  }
  return y;
}

// The zero-stuffing halves a constant input; band 1's low-pass value then
// carries S(x / 2) through each stage, while band-pass values decay to zero.
TEST(FormantLadder, AConstantInputSettlesToTheClippersChainOnTheLowPassKindAndToZeroOnTheOther) {
  const KV_Soft_Clipper S;
  // 0.2 is halved to 0.1, and the clipper gives 0.15 - 0.0005 = 0.1495. A second stage clips that
  // again, to about 0.2226.
  EXPECT_NEAR(settle<KV_One_Stage_Nonlinear_LPFormant_Ladder_Effect_Mono>(0.2f), 0.1495f, 1e-5f);
  EXPECT_NEAR(settle<KV_Two_Stage_Nonlinear_LPFormant_Ladder_Effect_Mono>(0.2f), S.clip(S.clip(0.1f)), 1e-5f);
  EXPECT_NEAR(settle<KV_Three_Stage_Nonlinear_LPFormant_Ladder_Effect_Mono>(0.2f), S.clip(S.clip(S.clip(0.1f))), 1e-5f);
  // The negative input also checks that the chain is odd: the result must be the mirrored value.
  EXPECT_NEAR(settle<KV_Four_Stage_Nonlinear_LPFormant_Ladder_Effect_Mono>(-0.2f),
              -S.clip(S.clip(S.clip(S.clip(0.1f)))), 1e-5f);
  EXPECT_NEAR(settle<KV_One_Stage_Nonlinear_Formant_Ladder_Effect_Mono>(0.2f), 0.0f, 1e-5f);
  EXPECT_NEAR(settle<KV_Four_Stage_Nonlinear_Formant_Ladder_Effect_Mono>(0.2f), 0.0f, 1e-5f);
}

TEST(FormantLadder, WithEveryFormantAtZeroBothKindsAreSilent) {
  const auto x = kv_test::noise(400);
  const std::vector<float> silence(x.size(), 0.0f);
  // With coefficient 0 the low and band values never leave 0, whatever the input. Only the high
  // value is nonzero, and neither kind adds it to its output.
  auto at_zero = [&](auto ladder) {
    ladder.set_formant_1(0.0f);
    ladder.set_formant_2(0.0f);
    ladder.set_formant_3(0.0f);
    auto y = x;
    ladder.process_block(y.data(), static_cast<unsigned>(y.size()));
    return y;
  };
  EXPECT_EQ(at_zero(KV_Three_Stage_Nonlinear_Formant_Ladder_Effect_Mono(kT)), silence);
  EXPECT_EQ(at_zero(KV_Three_Stage_Nonlinear_LPFormant_Ladder_Effect_Mono(kT)), silence);
}

TEST(FormantLadder, StageOneGoesThroughTheSameStateInBothKinds) {
  KV_Two_Stage_Nonlinear_Formant_Ladder_Effect_Mono bp(kT);
  KV_Two_Stage_Nonlinear_LPFormant_Ladder_Effect_Mono lp(kT);
  for (float x : kv_test::noise(500)) {
    float a = x, b = x;
    bp.process_sample(&a);
    lp.process_sample(&b);
  }
  // Stage 1 sees the same input in both kinds, and its bands do not depend on which value is
  // passed on.
  for (unsigned k = 0; k < 3; ++k) {
    EXPECT_EQ(bp.band(0, 0, k).low, lp.band(0, 0, k).low);
    EXPECT_EQ(bp.band(0, 0, k).band, lp.band(0, 0, k).band);
  }
  // Stage 2 is the first place where the kinds part, because its input contains band 1's band
  // value in one and its low value in the other.
  EXPECT_NE(bp.band(0, 1, 0).band, lp.band(0, 1, 0).band);
}

}  // namespace

namespace {

template <class Ladder>
std::vector<double> gains_at(const std::vector<double>& frequencies) {
  Ladder l(kT);
  l.set_formant_1(730.0f);  // "A"
  l.set_formant_2(1090.0f);
  l.set_formant_3(2440.0f);
  std::vector<double> g;
  for (double f : frequencies) g.push_back(kv_test::small_signal_gain(l, f, 44100.0));
  return g;
}

// Tuned to "A": 730, 1090 and 2440 Hz.
TEST(FormantLadderResponse, TheFormantKindPeaksAtTheFormantsAndTheLowPassKindAlsoPassesTheLows) {
  // The positions are used as indices below: 0 lies under the formants, 1 and 2 are on formants 1
  // and 3, and 3 lies above them.
  const std::vector<double> f = {60.0, 730.0, 2440.0, 9000.0};
  const auto bp1 = gains_at<KV_One_Stage_Nonlinear_Formant_Ladder_Effect_Mono>(f);
  const auto bp3 = gains_at<KV_Three_Stage_Nonlinear_Formant_Ladder_Effect_Mono>(f);
  const auto lp1 = gains_at<KV_One_Stage_Nonlinear_LPFormant_Ladder_Effect_Mono>(f);
  const auto lp3 = gains_at<KV_Three_Stage_Nonlinear_LPFormant_Ladder_Effect_Mono>(f);
  for (const auto* g : {&bp1, &bp3}) {
    EXPECT_GT((*g)[1], 4.0 * (*g)[0]);
    EXPECT_GT((*g)[2], 3.0 * (*g)[3]);
  }
  for (const auto* g : {&lp1, &lp3}) {
    EXPECT_GT((*g)[0], 0.5);
    EXPECT_GT((*g)[2], 3.0 * (*g)[3]);
  }
  EXPECT_GT(lp1[0], 4.0 * bp1[0]);
  EXPECT_GT(lp3[0], 4.0 * bp3[0]);
  // Dividing by the gain at 730 Hz removes the overall level, which differs with the number of
  // stages, and leaves the slope.
  EXPECT_LT(bp3[0] / bp3[1], bp1[0] / bp1[1]) << "more stages, steeper skirts";
}

}  // namespace
