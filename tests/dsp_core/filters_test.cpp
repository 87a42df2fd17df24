/*
 * Checks low-pass, peaking and all-pass filters by their coefficients, their measured gain at
 * chosen frequencies and, for one all-pass, the impulse response. Shared templates carry the
 * common rules: a block equals its samples, a stereo filter equals two mono ones, and a NaN given
 * to a coefficient setter changes nothing. They take generic lambdas for setup, so one set of
 * settings reaches every instance being compared. Filters keep history between samples, so each
 * path under comparison runs on its own instance.
 */
#include "core/filters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "core/lowpass_biquad.h"
#include "signal_helpers.h"

namespace {

constexpr float kRate = 48000.0f;
constexpr float kT = 1.0f / kRate;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// The filter comes by reference and keeps its settings, so a test can change the gain or Q and
// measure the same object again. The lambda returns x after the filter has overwritten it.
template <class Filter>
double gain(Filter& f, double Hz) {
  f.set_sample_period(kT);
  return kv_test::measured_gain(
      [&](float x) {
        f.process_sample(&x, x);
        return x;
      },
      Hz, kRate);
}

// process_block equals process_sample in turn, and the Stereo filter is two Mono ones.
template <class Mono, class Stereo, class Setup>
void expect_block_and_stereo_agree(Setup setup) {
  const auto l = kv_test::noise(200, 5), r = kv_test::noise(200, 6);
  // Three mono filters are needed: one for each channel and one for the block, since feeding two
  // paths through one filter would mix their histories.
  Mono ml(kT), mr(kT), block(kT);
  Stereo stereo(kT);
  setup(ml);
  setup(mr);
  setup(block);
  setup(stereo);
  auto io = l;
  block.process_block(io.data(), static_cast<unsigned>(io.size()));
  for (std::size_t i = 0; i < l.size(); ++i) {
    float a, b, sl, sr;
    ml.process_sample(&a, l[i]);
    mr.process_sample(&b, r[i]);
    stereo.process_sample(&sl, &sr, l[i], r[i]);
    ASSERT_EQ(io[i], a) << i;
    ASSERT_EQ(sl, a) << i;
    ASSERT_EQ(sr, b) << i;
  }
}

TEST(Chamberlain, PassesDcAndAttenuatesAboveItsCutoff) {
  KV_LowPass_Chamberlain_Mono f(kT);
  EXPECT_FLOAT_EQ(f.coefficients().q, 0.4f);
  // With a cutoff of 1000 Hz at 48 kHz this is 2 sin(0.06545), about 0.1308.
  EXPECT_NEAR(f.coefficients().f, 2.0 * std::sin(std::numbers::pi * 1000.0 / kRate), 1e-6);
  EXPECT_NEAR(gain(f, 50.0), 1.0, 0.01);
  EXPECT_LT(gain(f, 8000.0), 0.05);
  expect_block_and_stereo_agree<KV_LowPass_Chamberlain_Mono, KV_LowPass_Chamberlain_Stereo>([](auto& g) {
    g.set_frequency(2000.0f);
    g.set_resonance(0.8f);
  });
}

TEST(PeakingTone, ZeroDecibelsIsTheIdentityAndGainShowsAtTheCentre) {
  KV_Peaking_Tone_Mono f(kT);
  // Has to refer to the filter's live coefficients, because the gain check after set_gain(6) reads
  // the new values through it.
  const auto& c = f.coefficients();
  EXPECT_EQ(c.A, 1.0f);
  EXPECT_EQ(c.n.nb0, 1.0f);
  // With nb0 at 1 and the other feedforward terms equal to the feedback terms, numerator and
  // denominator cancel and the output is the input.
  EXPECT_EQ(c.n.nb1, c.n.na1);
  EXPECT_EQ(c.n.nb2, c.n.na2);

  f.set_gain(6.0f);
  // 6 dB is a factor of 10^(6/20), about 1.995.
  EXPECT_NEAR(gain(f, 1200.0), std::pow(10.0, 6.0 / 20.0), 0.01);
  EXPECT_NEAR(gain(f, 15000.0), kv_test::biquad_gain(c.n.nb0, c.n.nb1, c.n.nb2, c.n.na1, c.n.na2, 15000.0, kRate),
              2e-3);
  expect_block_and_stereo_agree<KV_Peaking_Tone_Mono, KV_Peaking_Tone_Stereo>([](auto& g) {
    g.set_gain(-9.0f);
    g.set_q(0.7f);
  });
}

TEST(PeakingTone, QIsKeptBetweenATenthAndPointNineFive) {
  struct Case {
    float q, stored;
  };
  // Infinity ends at the lower bound, 0.1, like NaN, and not at 0.95; only a finite value that is
  // too large takes the upper one.
  for (const Case& k : {Case{0.01f, 0.1f}, Case{-1.0f, 0.1f}, Case{kNaN, 0.1f},
                        Case{std::numeric_limits<float>::infinity(), 0.1f}, Case{2.0f, 0.95f}, Case{0.5f, 0.5f}}) {
    KV_Peaking_Tone_Mono f(kT);
    f.set_q(k.q);
    EXPECT_EQ(f.coefficients().Q, k.stored) << k.q;
  }
}

TEST(Zoelzer, UnityAtDcAndGainQAtTheCutoff) {
  KV_LowPass_Zoelzer_Mono f(kT);
  f.set_q(0.7f);
  EXPECT_NEAR(gain(f, 100.0), 1.0, 0.01);
  EXPECT_NEAR(gain(f, 5000.0), 0.7, 0.01);
  for (float q : {0.0f, -3.0f, kNaN}) {
    f.set_q(q);
    EXPECT_EQ(f.coefficients().Q, 0.001f) << q;
    EXPECT_TRUE(std::isfinite(f.coefficients().n.na2)) << q;
  }
  expect_block_and_stereo_agree<KV_LowPass_Zoelzer_Mono, KV_LowPass_Zoelzer_Stereo>([](auto& g) {
    g.set_frequency(3000.0f);
    g.set_q(1.5f);
  });
}

TEST(FirstOrderAllPass, ImpulseResponseAndDelayLimits) {
  // Capacity 8, delay 3, gain 0.5. The echoes are 1 - 0.25 = 0.75 at sample 3, then 0.375 at 6 and
  // 0.1875 at 9. All are exact in binary, so the vectors can be compared with EXPECT_EQ.
  KV_First_Order_All_Pass_Mono f(8, 3, 0.5f);
  std::vector<float> y(10, 0.0f);
  y[0] = 1.0f;
  f.process_block(y.data(), 10);
  // -g at once, 1 - g^2 after D samples, then g times the echo before.
  const std::vector<float> expected{-0.5f, 0, 0, 0.75f, 0, 0, 0.375f, 0, 0, 0.1875f};
  EXPECT_EQ(y, expected);

  f.set_delay(0);
  EXPECT_EQ(f.get_delay(), 1u);
  // The delay is held between one sample and the capacity given to the constructor, so 0 becomes 1
  // and 100 becomes 8.
  f.set_delay(100);
  EXPECT_EQ(f.get_delay(), 8u);

  KV_First_Order_All_Pass_Mono empty(0, 5, 0.5f);  // no capacity: one position
  float x = 1.0f;
  empty.process_sample(&x, x);
  EXPECT_EQ(empty.get_delay(), 1u);
  EXPECT_EQ(x, -0.5f);

  KV_First_Order_All_Pass_Stereo stereo(8, 3, 0.5f);
  float l, r;
  stereo.process_sample(&l, &r, 1.0f, 2.0f);
  EXPECT_EQ(l, -0.5f);
  EXPECT_EQ(r, -1.0f);
}

TEST(SecondOrderAllPass, UnitGainAtEveryFrequency) {
  KV_Second_Order_All_Pass_Mono f;
  f.set_radius(0.9f);
  for (double Hz : {100.0, 4800.0, 12000.0}) {
    // Drops the history of the previous frequency, which would otherwise ring into the next
    // measurement.
    f.clear();
    EXPECT_NEAR(kv_test::measured_gain(
                    [&](float x) {
                      f.process_sample(&x, x);
                      return x;
                    },
                    Hz, kRate),
                1.0, 0.01)
        << Hz;
  }
  KV_Second_Order_All_Pass_Mono m, n;
  KV_Second_Order_All_Pass_Stereo s;
  // The mono filters go through recompute_cos and the stereo one through set_cos; the exact
  // comparison below requires both to lead to the same coefficients.
  for (auto* g : {&m, &n}) g->set_radius(0.8f), g->recompute_cos(0.3f);
  s.set_radius(0.8f);
  s.set_cos(0.3f);
  const auto l = kv_test::noise(100, 7), r = kv_test::noise(100, 8);
  for (std::size_t i = 0; i < l.size(); ++i) {
    float a, b, sl, sr;
    m.process_sample(&a, l[i]);
    n.process_sample(&b, r[i]);
    s.process_sample(&sl, &sr, l[i], r[i]);
    ASSERT_EQ(sl, a);
    ASSERT_EQ(sr, b);
  }
}

// A filter whose setter was given a NaN filters exactly as its twin that was
// given nothing.
template <class Make, class Set_Nan>
void expect_nan_ignored(Make make, Set_Nan set_nan) {
  auto untouched = make(), given_nan = make();
  set_nan(given_nan);
  std::vector<float> expected = kv_test::noise(256), out = expected;
  untouched.process_block(expected.data(), 256);
  given_nan.process_block(out.data(), 256);
  // Also fails if both outputs turn to NaN, since NaN never equals itself.
  for (std::size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], expected[i]) << i;
}

// The fold runs the setters one at a time, each on a new pair of twins, so one setter cannot hide
// the effect of another.
template <class Make, class... Set_Nan>
void expect_each_ignores_nan(Make make, Set_Nan... set_nan) {
  (expect_nan_ignored(make, set_nan), ...);
}

TEST(LibraryFilters, EverySetterThatDerivesCoefficientsIgnoresANaN) {
  const auto frequency = [](auto& f) { f.set_frequency(kNaN); };
  const auto period = [](auto& f) { f.set_sample_period(kNaN); };
  {
    SCOPED_TRACE("Chamberlain");
    expect_each_ignores_nan([] { return KV_LowPass_Chamberlain_Mono(kT); }, frequency, period,
                            [](auto& f) { f.set_resonance(kNaN); });
  }
  {
    SCOPED_TRACE("peaking");
    // set_q is left out here and for Zoelzer because a NaN there is not ignored: it stores the
    // lower bound, 0.1 here and 0.001 there.
    expect_each_ignores_nan([] { return KV_Peaking_Tone_Mono(kT); }, frequency, period,
                            [](auto& f) { f.set_gain(kNaN); });
  }
  {
    SCOPED_TRACE("Zoelzer");
    expect_each_ignores_nan([] { return KV_LowPass_Zoelzer_Mono(kT); }, frequency, period);
  }
  {
    SCOPED_TRACE("second-order all-pass");
    expect_each_ignores_nan([] { return KV_Second_Order_All_Pass_Mono(); }, [](auto& f) { f.set_radius(kNaN); },
                            [](auto& f) { f.set_cos(kNaN); });
  }
  {
    SCOPED_TRACE("BiQuad");
    expect_each_ignores_nan([] { return KV_LowPass_BiQuad_Mono(kT); }, frequency, period);
  }
}

}  // namespace
