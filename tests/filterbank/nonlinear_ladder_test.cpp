/*
 * Checks the doubled-rate nonlinear ladders on three levels: the coefficients stored for a
 * setting, whole outputs against a recurrence written out in the test, and the shape of the
 * small-signal response. reference_ladder and run are a pair: they take the same noise and fix the
 * same 1500 Hz cutoff, and their outputs must be equal float for float, so the order of operations
 * in the reference matters. The reference borrows the clipper and the BiQuads themselves, so it
 * pins down the ladder's steps rather than the clipper's curve. by_stage_count supplies the
 * response tests, which hold each ladder against the one before.
 */
#include "filterbank/nonlinear_ladder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <vector>

#include "response_helpers.h"

namespace {

constexpr float kT = 1.0f / 44100.0f;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(NonlinearLadder, ConstructionRunsTheCoreAtTwiceTheRateWithTheDefaults) {
  KV_Nonlinear_HP_Ladder_Effect_Stereo l(kT);
  EXPECT_EQ(l.get_oversampling_factor(), 2.0f);
  EXPECT_EQ(l.get_period(), kT);
  EXPECT_EQ(l.get_rate(), 1.0f / kT);
  EXPECT_EQ(l.get_oversampled_period(), kT / 2.0f);
  EXPECT_EQ(l.get_oversampled_rate(), 2.0f / kT);

  const auto& c = l.coefficients();
  // The product is formed in double and rounded to float once; a product of two floats could
  // differ in the last bit and fail the exact comparisons below.
  const float scale = static_cast<float>(std::numbers::pi * static_cast<double>(kT / 2.0f));
  EXPECT_EQ(c.cutoff_scale, scale);
  EXPECT_EQ(c.resonance, 0.5f);
  EXPECT_EQ(c.damping, 0.4f);
  EXPECT_EQ(c.cutoff, 1000.0f);
  // With a scale of pi / 88200 this is 2 sin(0.0356), about 0.071.
  EXPECT_EQ(c.frequency_coefficient, 2.0f * std::sin(1000.0f * scale));
  EXPECT_EQ(c.clipper.shape(), 0.5f);
  EXPECT_EQ(c.clipper.knee(), 1.0f);
  EXPECT_EQ(c.clipper.gain(), 1.0f);

  const auto& o = l.get_oversampler();
  // Both filters run at the doubled rate, yet their cutoff is a quarter of the outer rate, 11025
  // Hz here.
  for (const auto* b : {&o.interpolation_coefficients(), &o.decimation_coefficients()}) {
    EXPECT_EQ(b->period, kT / 2.0f);
    EXPECT_EQ(b->cutoff, (1.0f / kT) * 0.25f);
    EXPECT_EQ(b->Q, 0.95f);
  }
}

TEST(NonlinearLadder, ResonanceSetsTheDampingOfStageOne) {
  // Damping is (1 - resonance) * 0.8, so 0.25 gives 0.6. That case has to stay last, since the NaN
  // checks after the loop expect its values still stored.
  struct Case {
    float resonance, damping;
  } cases[] = {{0.0f, 0.8f}, {1.0f, 0.0f}, {0.5f, 0.4f}, {0.25f, 0.6f}};
  KV_Two_Stage_Nonlinear_Ladder_Effect_Mono l(kT);
  for (const auto& k : cases) {
    l.set_resonance(k.resonance);
    EXPECT_EQ(l.coefficients().damping, k.damping) << k.resonance;
  }
  l.set_resonance(kNaN);
  EXPECT_EQ(l.coefficients().resonance, 0.25f) << "a NaN resonance is ignored";
  EXPECT_EQ(l.coefficients().damping, 0.6f);
}

TEST(NonlinearLadder, CutoffSetsTheFrequencyCoefficientCappedForStability) {
  KV_Nonlinear_Ladder_Effect_Mono l(kT);
  l.set_cutoff(16000.0f);
  // The angle is 16000 pi / 88200 = 0.570, so the coefficient is about 1.079 and stays under the
  // 1.2 cap.
  const float f44 = 2.0f * std::sin(16000.0f * l.coefficients().cutoff_scale);
  EXPECT_EQ(l.coefficients().frequency_coefficient, f44) << "the parameter's top stays exact at 44.1 kHz";
  EXPECT_LT(f44, 1.2f);
  l.set_cutoff(kNaN);
  EXPECT_EQ(l.coefficients().cutoff, 16000.0f);

  // At 32 kHz 16 kHz would give 2 sin(pi / 4) = 1.414, past a stage's stable range.
  l.set_sample_period(1.0f / 32000.0f);
  // No set_cutoff comes in between: the new period alone must recompute the coefficient from the
  // stored 16000 Hz, which the NaN left in place.
  EXPECT_EQ(l.coefficients().cutoff_scale, static_cast<float>(std::numbers::pi / 64000.0));
  EXPECT_EQ(l.coefficients().frequency_coefficient, 1.2f);
  EXPECT_EQ(l.get_oversampler().interpolation_coefficients().period, 1.0f / 64000.0f);
  EXPECT_EQ(l.get_oversampler().decimation_coefficients().cutoff, l.get_rate() * 0.25f);
  // 15000 Hz still gives 2 sin(0.736) = 1.343 and is capped; 4000 Hz gives 2 sin(pi / 16) = 0.390,
  // so the plain formula must return once the cap no longer applies.
  l.set_cutoff(15000.0f);
  EXPECT_EQ(l.coefficients().frequency_coefficient, 1.2f);
  l.set_cutoff(4000.0f);
  EXPECT_EQ(l.coefficients().frequency_coefficient, 2.0f * std::sin(4000.0f * l.coefficients().cutoff_scale));
}

// At a 1 kHz rate the stages run at 2 kHz, where a cutoff beyond 2 kHz has the
// coefficient of its alias, never a negative one, which would undamp them.
TEST(NonlinearLadder, CutoffsAboveTheDoubledRateFoldAsTheirAliases) {
  // The angle is pi * hz / 2000, so 2200 Hz gives 2 sin(1.1 pi) = -0.618 and 3000 Hz gives -2; the
  // expected values have the sign turned positive, and the cap comes after that. 4200 Hz lies past
  // a full turn, where the sine is positive again.
  struct Case {
    float hz, coefficient;
  } cases[] = {
      {2200.0f, 0.6180340f},  // alias 200 Hz: 2 sin(pi / 10)
      {3900.0f, 0.3128689f},  // alias 100 Hz: 2 sin(pi / 20)
      {3000.0f, 1.2f},        // alias 1000 Hz: 2, capped
      {4200.0f, 0.6180340f},  // alias 200 Hz again, as written
  };
  KV_Nonlinear_Ladder_Effect_Mono l(1.0f / 1000.0f);
  for (const Case& k : cases) {
    l.set_cutoff(k.hz);
    EXPECT_NEAR(l.coefficients().frequency_coefficient, k.coefficient, 1e-6f) << k.hz;
  }
}

// Each kind's step as it reads: stage s saturates the previous stage's tap,
// only stage 1 is damped by the resonance, the last tap leaves.
std::vector<float> reference_ladder(KV_Ladder_Tap tap, unsigned N, float resonance, const std::vector<float>& x) {
  // One call of this runs the lambda twice, on the sample and on the stuffed zero, so f is worked
  // out for the period kT / 2 and the stage state advances two steps per input sample.
  kv_test::Reference_Oversampler oversample(kT);
  const KV_Soft_Clipper S;
  const float f = 2.0f * std::sin(1500.0f * static_cast<float>(std::numbers::pi * static_cast<double>(kT / 2.0f)));
  const float d = static_cast<float>((1.0 - resonance) * 0.8);
  float L[4] = {}, B[4] = {}, H[4] = {};
  std::vector<float> y;
  for (float in : x) {
    y.push_back(oversample(in, [&](float u) {
      float v = u;
      for (unsigned s = 0; s < N; ++s) {
        // The order matters: low takes the band of the previous step, high takes the new low and
        // that same old band, and band takes the new high.
        L[s] = L[s] + f * B[s];
        // The clipped input less low is grouped first; another grouping can round differently and
        // break the exact match.
        H[s] = (S.clip(v) - L[s]) - (s == 0 ? d : 1.0f) * B[s];
        B[s] = B[s] + f * H[s];
        v = tap == KV_Ladder_Tap::low_pass ? L[s] : tap == KV_Ladder_Tap::band_pass ? B[s] : H[s];
      }
      return v;
    }));
  }
  return y;
}

template <class Ladder>
std::vector<float> run(float resonance, std::vector<float> x) {
  // x is a copy because process_block overwrites its buffer. The 1500 Hz must match the cutoff
  // written into reference_ladder, and the clipper stays at its defaults on both sides.
  Ladder l(kT);
  l.set_cutoff(1500.0f);
  l.set_resonance(resonance);
  l.process_block(x.data(), static_cast<unsigned>(x.size()));
  return x;
}

TEST(NonlinearLadder, EveryKindFollowsItsStageRecurrence) {
  const auto x = kv_test::noise(800);
  // These are the ends of the range: damping 0.8, and then 0, where stage one has no damping term
  // at all.
  for (float r : {0.0f, 1.0f}) {
    using T = KV_Ladder_Tap;
    EXPECT_EQ(run<KV_One_Stage_Nonlinear_Ladder_Effect_Mono>(r, x), reference_ladder(T::low_pass, 1, r, x));
    EXPECT_EQ(run<KV_Two_Stage_Nonlinear_Ladder_Effect_Mono>(r, x), reference_ladder(T::low_pass, 2, r, x));
    EXPECT_EQ(run<KV_Three_Stage_Nonlinear_Ladder_Effect_Mono>(r, x), reference_ladder(T::low_pass, 3, r, x));
    EXPECT_EQ(run<KV_Nonlinear_Ladder_Effect_Mono>(r, x), reference_ladder(T::low_pass, 4, r, x));
    EXPECT_EQ(run<KV_One_Stage_Nonlinear_BP_Ladder_Effect_Mono>(r, x), reference_ladder(T::band_pass, 1, r, x));
    EXPECT_EQ(run<KV_Two_Stage_Nonlinear_BP_Ladder_Effect_Mono>(r, x), reference_ladder(T::band_pass, 2, r, x));
    EXPECT_EQ(run<KV_Three_Stage_Nonlinear_BP_Ladder_Effect_Mono>(r, x), reference_ladder(T::band_pass, 3, r, x));
    EXPECT_EQ(run<KV_Nonlinear_BP_Ladder_Effect_Mono>(r, x), reference_ladder(T::band_pass, 4, r, x));
    EXPECT_EQ(run<KV_One_Stage_Nonlinear_HP_Ladder_Effect_Mono>(r, x), reference_ladder(T::high_pass, 1, r, x));
    EXPECT_EQ(run<KV_Two_Stage_Nonlinear_HP_Ladder_Effect_Mono>(r, x), reference_ladder(T::high_pass, 2, r, x));
    EXPECT_EQ(run<KV_Three_Stage_Nonlinear_HP_Ladder_Effect_Mono>(r, x), reference_ladder(T::high_pass, 3, r, x));
    EXPECT_EQ(run<KV_Nonlinear_HP_Ladder_Effect_Mono>(r, x), reference_ladder(T::high_pass, 4, r, x));
  }
}

TEST(NonlinearLadder, StageOneGoesThroughTheSameStateInEveryKind) {
  KV_Three_Stage_Nonlinear_Ladder_Effect_Mono lp(kT);
  KV_Three_Stage_Nonlinear_BP_Ladder_Effect_Mono bp(kT);
  KV_Three_Stage_Nonlinear_HP_Ladder_Effect_Mono hp(kT);
  for (float x : kv_test::noise(500)) {
    float a = x, b = x, c = x;
    lp.process_sample(&a);
    bp.process_sample(&b);
    hp.process_sample(&c);
  }
  // Stage one sees only the clipped input and its own state, so it can't matter which tap leaves
  // it. The tap first counts in stage two, index 1 below.
  for (const auto* other : {&bp.stage(0, 0), &hp.stage(0, 0)}) {
    EXPECT_EQ(other->low, lp.stage(0, 0).low);
    EXPECT_EQ(other->band, lp.stage(0, 0).band);
    EXPECT_EQ(other->high, lp.stage(0, 0).high);
  }
  EXPECT_NE(bp.stage(0, 1).band, lp.stage(0, 1).band) << "later stages see each kind's own tap";
}

TEST(NonlinearLadder, AtCutoffZeroLowAndBandPassGiveSilenceAndHighPassChainsTheClippers) {
  const auto x = kv_test::noise(400);
  const std::vector<float> silence(x.size(), 0.0f);
  // Each ladder arrives as a fresh temporary, so no state carries over between kinds. With a
  // frequency coefficient of 0, low and band never leave 0 and high is just the clipped input,
  // which turns a high-pass chain into one clipper after another.
  auto at_zero = [&](auto ladder) {
    ladder.set_cutoff(0.0f);
    auto y = x;
    ladder.process_block(y.data(), static_cast<unsigned>(y.size()));
    return y;
  };
  EXPECT_EQ(at_zero(KV_Three_Stage_Nonlinear_Ladder_Effect_Mono(kT)), silence);
  EXPECT_EQ(at_zero(KV_Three_Stage_Nonlinear_BP_Ladder_Effect_Mono(kT)), silence);

  kv_test::Reference_Oversampler oversample(kT);
  const KV_Soft_Clipper S;
  std::vector<float> clipped_three_times;
  for (float in : x) clipped_three_times.push_back(oversample(in, [&](float u) { return S.clip(S.clip(S.clip(u))); }));
  EXPECT_EQ(at_zero(KV_Three_Stage_Nonlinear_HP_Ladder_Effect_Mono(kT)), clipped_three_times);
}

// Claims about the shape of each kind's small-signal response, cutoff 1 kHz.
template <class One, class Two, class Three, class Four>
std::vector<std::unique_ptr<KV_Nonlinear_Ladder_Base_Mono>> by_stage_count() {
  // Fewest stages come first, because the response tests compare each ladder with the one before.
  // Resonance 0 gives stage one a damping of 0.8, near the fixed 1 of the later stages.
  std::vector<std::unique_ptr<KV_Nonlinear_Ladder_Base_Mono>> v;
  v.push_back(std::make_unique<One>(kT));
  v.push_back(std::make_unique<Two>(kT));
  v.push_back(std::make_unique<Three>(kT));
  v.push_back(std::make_unique<Four>(kT));
  for (auto& l : v) l->set_resonance(0.0f);
  return v;
}

constexpr double kFs = 44100.0;

TEST(NonlinearLadderResponse, LowPassPassesLowsAndStopsHighsMoreSteeplyWithEachStage) {
  auto ladders = by_stage_count<KV_One_Stage_Nonlinear_Ladder_Effect_Mono, KV_Two_Stage_Nonlinear_Ladder_Effect_Mono,
                                KV_Three_Stage_Nonlinear_Ladder_Effect_Mono, KV_Nonlinear_Ladder_Effect_Mono>();
  double previous = 1.0;
  for (auto& l : ladders) {
    // Near DC, band and high settle close to 0 and low at the clipped input, a slope of 1.5 per
    // stage: about 0.5 * 1.5 = 0.75 for one stage and 1.125 for two. Dividing stop by pass takes
    // that growth out of the comparison.
    const double pass = kv_test::small_signal_gain(*l, 50.0, kFs);
    const double stop = kv_test::small_signal_gain(*l, 8000.0, kFs) / pass;
    EXPECT_GT(pass, 0.5) << "DC passes, at half level from the zero-stuffing times the clipper's slope";
    EXPECT_LT(stop, 0.03);
    // For one stage the 0.03 above is the tighter bound. After that each stage must add a factor
    // of 4: a ratio of 0.02 asks for less than 0.005 from the next ladder.
    EXPECT_LT(stop, previous / 4.0);
    previous = stop;
  }
}

TEST(NonlinearLadderResponse, HighPassPassesHighsAndStopsLowsMoreSteeplyWithEachStage) {
  auto ladders =
      by_stage_count<KV_One_Stage_Nonlinear_HP_Ladder_Effect_Mono, KV_Two_Stage_Nonlinear_HP_Ladder_Effect_Mono,
                     KV_Three_Stage_Nonlinear_HP_Ladder_Effect_Mono, KV_Nonlinear_HP_Ladder_Effect_Mono>();
  double previous = 1.0;
  for (auto& l : ladders) {
    // 6 kHz lies well above the 1 kHz cutoff and still below the oversampler's 11025 Hz.
    const double pass = kv_test::small_signal_gain(*l, 6000.0, kFs);
    const double stop = kv_test::small_signal_gain(*l, 100.0, kFs) / pass;
    EXPECT_GT(pass, 0.5);
    EXPECT_LT(stop, 0.03);
    EXPECT_LT(stop, previous / 4.0);
    previous = stop;
  }
}

TEST(NonlinearLadderResponse, BandPassPeaksNearTheCutoffAndNarrowsWithEachStage) {
  auto ladders =
      by_stage_count<KV_One_Stage_Nonlinear_BP_Ladder_Effect_Mono, KV_Two_Stage_Nonlinear_BP_Ladder_Effect_Mono,
                     KV_Three_Stage_Nonlinear_BP_Ladder_Effect_Mono, KV_Nonlinear_BP_Ladder_Effect_Mono>();
  // The points next to 1000 Hz are half an octave away, so the peak may fall on 707, 1000 or 1414
  // and still pass.
  const double sweep[] = {125.0, 250.0, 500.0, 707.0, 1000.0, 1414.0, 2000.0, 4000.0, 8000.0};
  double previous = 1.0;
  for (auto& l : ladders) {
    double peak = 0.0, peak_at = 0.0;
    for (double f : sweep) {
      const double g = kv_test::small_signal_gain(*l, f, kFs);
      if (g > peak) peak = g, peak_at = f;
    }
    EXPECT_GE(peak_at, 707.0);
    EXPECT_LE(peak_at, 1414.0);
    // The larger of two gains, each three octaves from 1000 Hz (1000 / 8 and 1000 * 8), so both
    // sides have to narrow. If one stage gives 0.25, two must stay below 0.175.
    const double skirts =
        std::max(kv_test::small_signal_gain(*l, 125.0, kFs), kv_test::small_signal_gain(*l, 8000.0, kFs)) / peak;
    EXPECT_LT(skirts, 0.3);
    EXPECT_LT(skirts, previous * 0.7);
    previous = skirts;
  }
}

}  // namespace
