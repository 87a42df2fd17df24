#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "sequencer_engine.h"
#include "vix_stage_fixture.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

TEST_F(VixStage, BaseCoefficientOf440HzAt44100Hz) {
  start();
  configure();
  EXPECT_NEAR(stage.controls().base_coefficient[3], 0.0626791f, 1e-7f) << "2 sin(pi 440 / 44100)";
  EXPECT_EQ(stage.filters().coefficients.centre[3], stage.controls().base_coefficient[3]);
}

// Both dampings by sample rate, Q and Filter X: Q is floored at 0.6 below 60 kHz, and
// stage 2's Q runs from 0.5 (Filter X 0) to the slot's Q (Filter X 1).
TEST_F(VixStage, DampingsFollowQFilterXAndTheRate) {
  struct Case {
    double rate;
    float q, filter_x, damping_1, damping_2;
  };
  // The expected damping is 2 (1 - Q) for the Q in effect. Q 0.5 at 44100 Hz counts as 0.6 and
  // gives 0.8, while at 96000 Hz it stays 0.5 and gives 1. In the row with Q 0.7 and Filter X 0.5,
  // stage 2 has Q 0.5 + 0.5 * 0.2 = 0.6, hence 0.8.
  const Case cases[] = {
      {44100, 0.5f, 0, 0.8f, 0.8f}, {44100, 0.5f, 1, 0.8f, 0.8f},    {96000, 0.5f, 0, 1.0f, 1.0f},
      {96000, 0.5f, 1, 1.0f, 1.0f}, {44100, 1.0f, 0, 0.0f, 0.8f},    {44100, 1.0f, 1, 0.0f, 0.0f},
      {96000, 1.0f, 0, 0.0f, 1.0f}, {44100, 0.7f, 0.5f, 0.6f, 0.8f}, {96000, 0.8f, 1, 0.4f, 0.4f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.rate << " Hz, Q " << c.q << ", Filter X " << c.filter_x);
    start(c.rate);
    host.all_slots(kVixField_Q, c.q);
    host.p[kVixFilterXId] = c.filter_x;
    configure();
    for (unsigned k = 0; k < 8; ++k) {
      EXPECT_NEAR(stage.filters().coefficients.damping_1[k], c.damping_1, 1e-6f);
      EXPECT_NEAR(stage.filters().coefficients.damping_2[k], c.damping_2, 1e-6f);
    }
    EXPECT_EQ(stage.filters().coefficients.two_stages, c.filter_x > 0.0f);
  }
}

TEST_F(VixStage, FilterXAloneRecomputesTheSecondDamping) {
  start();
  host.all_slots(kVixField_Q, 0.9f);
  configure();
  EXPECT_NEAR(stage.filters().coefficients.damping_2[5], 0.8f, 1e-6f);
  // No slot changes before the second configure, just this global. Stage 2's Q goes from 0.5,
  // raised to 0.6, to the slot's 0.9: damping 0.8, then 0.2.
  host.p[kVixFilterXId] = 1.0f;
  configure();
  EXPECT_NEAR(stage.filters().coefficients.damping_2[5], 0.2f, 1e-6f);
}

TEST_F(VixStage, LfoRateInBeats) {
  start();
  host.slot(0, kVixField_LfoBeats) = 4.0f;
  configure();
  EXPECT_EQ(stage.controls().slot_cache[0].lfo_hz, 0.5f) << "4 beats at 120 BPM";
  EXPECT_DOUBLE_EQ(stage.filters().lfos.lfo_two_cos[0], 2.0 * std::cos(2.0 * kPi * 0.5 * double(1.0f / 44100.0f)));
  EXPECT_EQ(stage.controls().slot_cache[1].lfo_hz, 0.0f) << "a rate of 1000 beats stops the LFO";
  const auto stopped_at = std::sin(2.0 * kPi * 0.125);
  render_mono(std::vector<float>(1000, 0.0f));
  EXPECT_NEAR(stage.filters().lfos.lfo_value[1], stopped_at, 1e-12);
}

// The default phases are eighths of a cycle, so the first values are sin(2 pi k / 8).
TEST_F(VixStage, FirstLfoValuesFollowThePhases) {
  start();
  configure();
  render_mono({0.0f});
  const double r = std::sqrt(0.5);
  const double expected[] = {0, r, 1, r, 0, -r, -1, -r};
  for (unsigned k = 0; k < 8; ++k) EXPECT_NEAR(stage.filters().lfos.lfo_value[k], expected[k], 1e-12) << k;
}

// 1 beat at 120 BPM from phase 0: a slot set like this must still start its LFO.
TEST_F(VixStage, EveryLfoStartsAtTheFirstUpdate) {
  start();
  host.all_slots(kVixField_LfoBeats, 1.0f);
  host.all_slots(kVixField_LfoPhase, 0.0f);
  host.all_slots(kVixField_LfoDepth, 1.0f);
  configure();
  render_mono(std::vector<float>(1000, 0.0f));
  const double w = 2.0 * kPi * 2.0 * double(1.0f / 44100.0f);
  for (unsigned k = 0; k < 8; ++k) EXPECT_NEAR(stage.filters().lfos.lfo_value[k], std::sin(999 * w), 1e-9) << k;
}

// A host tempo that a float cannot hold stays the tempo in use at every later
// control update, though the Tempo parameter holds its rounding, so that no
// LFO restarts: each one runs on as one unbroken sine from its first update.
TEST(VixEngine, AHostTempoAFloatCannotHoldKeepsOneTempoAndEveryLfoRunning) {
  constexpr double kHostTempo = 60.0548;
  ASSERT_NE(double(float(kHostTempo)), kHostTempo);
  constexpr double kRate = 44100.0;
  constexpr uint32_t kSlice = 512;
  Vix_Host host;
  host.p[kParam_SyncWithHost] = 1.0f;
  host.reported_tempo = kHostTempo;
  const float beats[] = {1.0f, 0.25f, 3.0f, 0.0033333334f, 7.0f, 0.5f, 2.0f, 16.0f};
  for (unsigned k = 0; k < 8; ++k) host.slot(k, kVixField_LfoBeats) = beats[k];
  KV_Vix_Slot_Stage stage;
  KV_Sequencer_Engine<_KV_Vix_Bezier_Sequence> engine(kVixLayout, host, stage, kRate, kSlice);
  ASSERT_TRUE(engine.initialize(kRate, kSlice, 1));

  std::vector<float> audio(kSlice, 0.0f);
  const double period = double(1.0f / float(kRate));
  double phase[8], hz[8];
  for (unsigned slice = 0, samples = kSlice; slice < 400; ++slice, samples += kSlice) {  // 4.6 s, 80 updates
    engine.render_mono(audio.data(), audio.data(), kSlice);
    ASSERT_EQ(engine.tempo().current_tempo(), kHostTempo) << "slice " << slice;
    for (unsigned k = 0; k < 8; ++k) {
      if (slice == 0) {
        hz[k] = stage.controls().slot_cache[k].lfo_hz;
        phase[k] = stage.controls().slot_cache[k].lfo_phase;
      }
      ASSERT_EQ(stage.controls().slot_cache[k].lfo_hz, hz[k]) << "slot " << k << ", slice " << slice;
      const double expected = std::sin(2.0 * kPi * phase[k] + double(samples - 1) * 2.0 * kPi * hz[k] * period);
      ASSERT_NEAR(stage.filters().lfos.lfo_value[k], expected, 1e-6) << "slot " << k << ", slice " << slice;
    }
  }
  EXPECT_EQ(host.p[kParam_Tempo], float(kHostTempo));
}

// With damping 0 the filter's poles sit on the unit circle at exactly the set
// frequency: an impulse rings at 441 Hz, repeating every 100 samples.
TEST_F(VixStage, QOneRingsAtTheSetFrequencyWithoutDecay) {
  start();
  host.slot(0, kVixField_FilterType) = kVixFilter_BandPass;
  host.slot(0, kVixField_Frequency) = 441.0f;
  host.slot(0, kVixField_Q) = 1.0f;
  configure();
  std::vector<float> impulse(2000, 0.0f);
  impulse[0] = 1.0f;
  const auto ring = render_mono(impulse).left[0];
  float peak = 0.0f;
  for (unsigned j = 0; j < 100; ++j) peak = std::max(peak, std::fabs(ring[j]));
  // Guards the two loops below: with silent output the peak and the tolerances would be 0, and 0
  // against 0 would pass.
  EXPECT_GT(peak, 0.05f);
  for (unsigned j = 0; j + 100 < ring.size(); ++j) ASSERT_NEAR(ring[j + 100], ring[j], 1e-3f * peak) << j;
  // Neighbouring periods may differ by a thousandth of the peak, which a slow decay could stay
  // within. Over the 18 periods spanned here, a loss of 0.1% each adds up to about 1.8%, above the
  // 1% allowed.
  for (unsigned j = 0; j < 100; ++j) ASSERT_NEAR(ring[j + 1800], ring[j], 1e-2f * peak) << j;
}

// Settings whose coefficient leaves the stable range of the state-variable
// filter: its sweep above it, the static coefficient above it, a Frequency
// above the sample rate (a negative coefficient).
TEST_F(VixStage, CoefficientsOutsideTheStableRangeStayFinite) {
  struct Case {
    double rate;
    float q, depth, filter_x;
  };
  const Case cases[] = {{44100, 0.5f, 1, 0}, {44100, 0.5f, 1, 1}, {32000, 0.5f, 0, 0},
                        {32000, 0.5f, 0, 1}, {8000, 0.5f, 1, 1},  {20000, 1.0f, 0, 0}};
  const unsigned seed = 1207;
  std::printf("noise seed %u\n", seed);
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.rate << " Hz, Q " << c.q << ", depth " << c.depth << ", Filter X "
                                      << c.filter_x);
    stage = KV_Vix_Slot_Stage{};
    start(c.rate);
    for (unsigned k = 0; k < 8; ++k) host.slot(k, kVixField_FilterType) = float(k % 3);
    host.all_slots(kVixField_Frequency, 10000.0f);
    host.all_slots(kVixField_Q, c.q);
    host.all_slots(kVixField_LfoBeats, 0.25f);
    host.all_slots(kVixField_LfoDepth, c.depth);
    host.p[kVixFilterXId] = c.filter_x;
    configure();
    std::mt19937 generator(seed);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    std::vector<float> in(4410);
    for (unsigned block = 0; block < 20; ++block) {
      for (float& x : in) x = noise(generator);
      const auto out = render_mono(in);
      for (unsigned k = 0; k < 8; ++k)
        for (float y : out.left[k]) ASSERT_TRUE(std::fabs(y) < 1e4f) << "slot " << k + 1 << ": " << y;
    }
  }
}

// Inside the stable range the sweep is left alone: 0.05 pi for depth 0.5
// (3440 Hz), and pi/2 - f0 when f0 + 0.1 pi would pass pi/2.
TEST_F(VixStage, StableSettingsKeepTheirSweep) {
  start(40000.0);
  host.slot(6, kVixField_LfoDepth) = 0.5f;
  host.slot(1, kVixField_Frequency) = 9873.0f;
  host.slot(1, kVixField_Q) = 1.0f;
  host.slot(1, kVixField_LfoDepth) = 1.0f;
  configure();
  const KV_Vix_Slot_Coefficients& c = stage.filters().coefficients;
  EXPECT_EQ(c.sweep_amplitude[6], float(0.05f * kPi));
  // The casts and the order of the products matter, since the centre is compared exactly. From f0
  // near 1.4 a sweep of 0.1 pi would reach 1.71, so it is cut to about 0.171.
  const float f0 = 2.0f * std::sin(float(double(1.0f / 40000.0f) * 9873.0 * kPi));
  ASSERT_NEAR(f0, 1.4f, 1e-3f);
  EXPECT_EQ(c.centre[1], f0);
  EXPECT_EQ(c.sweep_amplitude[1], float(kPi / 2.0 - f0));
}

TEST_F(VixStage, ResetClearsTheFiltersAndLeavesTheLfosRunning) {
  start();
  host.all_slots(kVixField_LfoBeats, 4.0f);
  host.all_slots(kVixField_LfoDepth, 1.0f);
  configure();
  render_mono(std::vector<float>(300, 0.5f));
  const KV_Vix_Lfos running = stage.filters().lfos;
  stage.reset(period(), false);
  for (unsigned c = 0; c < 2; ++c)
    for (unsigned k = 0; k < 8; ++k) {
      const KV_Vix_Channel_State& s = stage.filters().channel(c);
      EXPECT_EQ(s.low1[k] + s.band1[k] + s.low2[k] + s.band2[k] + s.out[k], 0.0f);
    }
  configure();
  for (unsigned k = 0; k < 8; ++k) {
    EXPECT_EQ(stage.filters().lfos.lfo_y1[k], running.lfo_y1[k]) << "not restarted";
    EXPECT_EQ(stage.filters().lfos.lfo_y2[k], running.lfo_y2[k]);
  }
}

TEST_F(VixStage, ResetAtANewRateRecomputesCoefficientsAndLfoSteps) {
  start();
  host.slot(3, kVixField_LfoBeats) = 4.0f;
  configure();
  sample_rate = 96000.0;
  stage.reset(period(), true);
  configure();
  EXPECT_NEAR(stage.controls().base_coefficient[3], 2.0 * std::sin(kPi * 440.0 / 96000.0), 1e-7);
  EXPECT_DOUBLE_EQ(stage.filters().lfos.lfo_two_cos[3], 2.0 * std::cos(2.0 * kPi * 0.5 * double(1.0f / 96000.0f)));
}

TEST_F(VixStage, EveryFilterRunsWhateverItsSequenceType) {
  start();
  // Type 0 is Off in the component's parameter list, yet even slot 1, the slowest at 55 Hz, must
  // rise above 0 within 64 samples.
  for (int32_t& type : types) type = 0;
  configure();
  const auto out = render_mono(std::vector<float>(64, 1.0f));
  for (unsigned k = 0; k < 8; ++k) EXPECT_GT(out.left[k][63], 0.0f) << k;
}

// The same input through mono, stereo and split stereo, with one stage and
// with two: each channel of each slot comes out of the same kernel, and split
// gives each slot one channel, the odd slots the left input and the even the
// right.
TEST_F(VixStage, MonoStereoAndSplitShareOneKernel) {
  const unsigned seed = 77;
  std::printf("noise seed %u\n", seed);
  std::mt19937 generator(seed);
  std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
  std::vector<float> left(500), right(500);
  for (float& x : left) x = noise(generator);
  for (float& x : right) x = noise(generator);
  host.all_slots(kVixField_LfoBeats, 2.0f);
  host.all_slots(kVixField_LfoDepth, 0.7f);
  for (unsigned k = 0; k < 8; ++k) host.slot(k, kVixField_FilterType) = float(k % 3);

  auto fresh = [&](Layout layout, const std::vector<float>& l, const std::vector<float>& r) {
    stage = KV_Vix_Slot_Stage{};
    start();
    configure();
    return render(layout, l, r);
  };
  for (float filter_x : {0.0f, 0.5f}) {
    host.p[kVixFilterXId] = filter_x;
    const auto mono_left = fresh(kMono, left, left), mono_right = fresh(kMono, right, right);
    const auto stereo = fresh(kStereo, left, right);
    const auto split = fresh(kSplit, left, right);
    for (unsigned k = 0; k < 8; ++k) {
      SCOPED_TRACE(::testing::Message() << "Filter X " << filter_x << ", slot " << k + 1);
      EXPECT_EQ(stereo.left[k], mono_left.left[k]);
      EXPECT_EQ(stereo.right[k], mono_right.left[k]);
      const bool odd_slot = k % 2 == 0;
      EXPECT_EQ(split.left[k], odd_slot ? stereo.left[k] : std::vector<float>(500, 0.0f));
      EXPECT_EQ(split.right[k], odd_slot ? std::vector<float>(500, 0.0f) : stereo.right[k]);
    }
  }
}

}  // namespace
