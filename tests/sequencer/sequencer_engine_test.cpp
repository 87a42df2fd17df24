#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <numeric>
#include <vector>

#include "engine_fixture.h"
#include "sequence_evaluator.h"
#include "sequence_record.h"
#include "sequence_shapes.h"

namespace {

constexpr float kPeriod44k = 1.0f / 44100.0f;

class SequencerEngine : public ::testing::Test {
 protected:
  struct Stereo {
    std::vector<float> left, right;
  };

  // Renders a constant input (1 on the left, 0.5 on the right) and checks the canaries past the output.
  Stereo render(unsigned frames) {
    std::vector<float> in_left(frames, 1.0f), in_right(frames, 0.5f);
    Stereo out{std::vector<float>(frames + 1, 7.0f), std::vector<float>(frames + 1, 7.0f)};
    engine.render_stereo(in_left.data(), in_right.data(), out.left.data(), out.right.data(), frames);
    EXPECT_EQ(out.left.back(), 7.0f);
    EXPECT_EQ(out.right.back(), 7.0f);
    out.left.pop_back();
    out.right.pop_back();
    return out;
  }
  void set_type(unsigned slot, float type) { host.parameters[53 + slot] = type; }
  void set_mix_level(unsigned slot, float level) { host.parameters[61 + slot] = level; }
  static void expect_all(const std::vector<float>& v, float value) {
    for (float x : v) ASSERT_EQ(x, value);
  }
  _KV_Dorn_Bezier_Sequence ramp() {
    _KV_Dorn_Bezier_Sequence record;
    const float durations[] = {0.001f, 0.002f};
    const float levels[] = {0.0f, 1.0f, 0.0f};
    build_linear_sequence(record, durations, levels, 2);
    return record;
  }

  Fake_Host host;
  Gain_Effect_Stage gains;
  Gain_Slot_Effects& effects = gains.effects;
  Dorn_Engine engine{kTestLayout, host, gains.stage, 44100.0, 512};
};

TEST_F(SequencerEngine, SilentBeforeInitializeWhileTheBeatMoves) {
  const auto out = render(100);
  expect_all(out.left, 0.0f);
  expect_all(out.right, 0.0f);
  const float step = float(double(kPeriod44k) * 120.0 * (1.0 / 60.0));
  EXPECT_EQ(engine.beats_per_sample(), step);
  EXPECT_EQ(engine.beat_position(), double(step) * 100);
  EXPECT_EQ(engine.buffers(), nullptr);
}

TEST_F(SequencerEngine, WetDryAndOutputLevelLaw) {
  engine.initialize(44100.0, 512, 2);
  set_type(0, 1);  // slot 1 (gain 2) Level: slot sum S = 2 * 0.25 * input
  set_mix_level(0, 0.25f);
  host.parameters[kParam_OutputLevel] = 0.5f;
  for (auto [wet, factor] : {std::pair{1.0f, 0.25f}, {0.0f, 0.5f}, {0.5f, 0.375f}, {-1.0f, 0.25f}, {-0.5f, 0.375f}}) {
    host.parameters[kParam_WetDryMix] = wet;
    engine.reset(44100.0, 512, 2);
    const auto out = render(64);
    expect_all(out.left, factor);
    expect_all(out.right, factor * 0.5f);
  }
}

TEST_F(SequencerEngine, AllOffGivesTheDryTermAndRunsNoEffect) {
  engine.initialize(44100.0, 512, 2);
  host.parameters[kParam_WetDryMix] = 0.25f;
  const auto out = render(32);
  expect_all(out.left, 0.75f);
  expect_all(out.right, 0.375f);
  for (auto& e : effects.stereo) EXPECT_EQ(e->blocks, 0);
  for (auto& e : effects.mono) EXPECT_EQ(e->blocks, 0);
}

TEST_F(SequencerEngine, OutOfRangeTypeRunsTheEffectButAddsNothing) {
  engine.initialize(44100.0, 512, 2);
  set_type(4, 3.2f);
  const auto out = render(16);
  expect_all(out.left, 0.0f);
  EXPECT_EQ(effects.stereo[4]->blocks, 1);
  EXPECT_EQ(engine.controls().sequence_type[4], 3);
}

TEST_F(SequencerEngine, CurveFollowsTheEnvelopeAcrossPieces) {
  // Buffers of 64 frames; a 200-frame slice is rendered in pieces.
  engine.initialize(44100.0, 64, 1);
  const auto record = ramp();
  ASSERT_TRUE(engine.sequences().set(2, &record, sizeof record));
  set_type(2, 1.5f);  // rounds to Curve; slot 3 has gain 4
  set_mix_level(2, 0.5f);
  std::vector<float> in(200, 1.0f), out(201, 7.0f), envelope(200);
  engine.render_mono(in.data(), out.data(), 200);
  EXPECT_EQ(out[200], 7.0f);
  // The pieces start at the beats where their first samples fall.
  const float step = engine.beats_per_sample();
  for (unsigned start = 0; start < 200; start += 64) {
    const unsigned n = std::min(64u, 200 - start);
    evaluate_sequence(record, double(step) * start, step, envelope.data() + start, n);
  }
  for (unsigned j = 0; j < 200; ++j) ASSERT_EQ(out[j], 4.0f * 0.5f * envelope[j]) << j;
}

TEST_F(SequencerEngine, StereoSplitSendsOddSlotsLeftAndEvenSlotsRight) {
  engine.initialize(44100.0, 512, 2);
  host.parameters[kParam_StereoSplit] = 1.0f;
  host.parameters[kParam_WetDryMix] = 0.5f;
  set_type(0, 1);  // slot 1, gain 2, left only
  auto out = render(8);
  expect_all(out.left, 0.5f * 2.0f * 1.0f + 0.5f * 1.0f);
  expect_all(out.right, 0.5f * 0.5f);
  EXPECT_EQ(effects.mono[0]->blocks, 1);
  EXPECT_EQ(effects.stereo[0]->blocks, 0);
  set_type(1, 1);  // slot 2, gain 3, right only
  engine.reset(44100.0, 512, 2);
  out = render(8);
  expect_all(out.left, 1.5f);
  expect_all(out.right, 0.5f * 3.0f * 0.5f + 0.25f);
}

TEST_F(SequencerEngine, MonoRunsTheMonoEffects) {
  engine.initialize(44100.0, 512, 1);
  set_type(7, 1);  // slot 8, gain 9
  std::vector<float> io(10, 1.0f);
  engine.render_mono(io.data(), io.data(), 10);  // in place
  expect_all(io, 9.0f);
  EXPECT_EQ(effects.mono[7]->blocks, 1);
}

TEST_F(SequencerEngine, ControlUpdateRunsOnEveryPeriodPlusOneCalls) {
  engine.initialize(44100.0, 512, 2);
  ASSERT_EQ(engine.control_period(), 4u);
  std::vector<int> updated_on;
  for (int call = 1; call <= 11; ++call) {
    const int before = effects.configurations;
    render(call == 2 ? 0 : 16);  // a zero-frame call still counts
    if (effects.configurations != before) updated_on.push_back(call);
  }
  EXPECT_EQ(updated_on, (std::vector<int>{1, 6, 11}));
}

TEST_F(SequencerEngine, ZeroFramesWriteNothingAndKeepTheBeat) {
  engine.initialize(44100.0, 512, 2);
  render(10);
  const double beat = engine.beat_position();
  render(0);
  EXPECT_EQ(engine.beat_position(), beat);
}

TEST_F(SequencerEngine, FirstInitializeKeepsRecordsSetBeforeIt) {
  const auto record = ramp();
  ASSERT_TRUE(engine.sequences().set(1, &record, sizeof record));
  std::vector<uint8_t> saved(sizeof record);
  sequence_record_to_big_endian(record, saved.data());
  ASSERT_TRUE(engine.sequences().restore(5, saved.data(), saved.size()));
  engine.initialize(44100.0, 512, 2);
  _KV_Dorn_Bezier_Sequence got, expected_default;
  engine.sequences().get(1, got);
  EXPECT_EQ(std::memcmp(&got, &record, sizeof got), 0);
  engine.sequences().get(5, got);
  EXPECT_EQ(got.number_of_segments, 2u);
  EXPECT_EQ(got.segment_D[1], 0.001f);
  EXPECT_EQ(got.needs_update, -1);
  init_sequence_header(expected_default);
  init_sequence_record(expected_default);
  engine.sequences().get(0, got);
  EXPECT_EQ(std::memcmp(&got, &expected_default, sizeof got), 0);
}

TEST_F(SequencerEngine, RefusedRecordsChangeNothing) {
  engine.initialize(44100.0, 512, 2);
  _KV_Dorn_Bezier_Sequence before, bad = ramp(), after;
  engine.sequences().get(3, before);
  bad.one_over_C[1] = std::numeric_limits<float>::infinity();
  EXPECT_FALSE(engine.sequences().set(3, &bad, sizeof bad));
  EXPECT_FALSE(engine.sequences().set(3, &bad, sizeof bad - 1));
  std::vector<uint8_t> saved(sizeof bad);
  sequence_record_to_big_endian(bad, saved.data());
  EXPECT_FALSE(engine.sequences().restore(3, saved.data(), saved.size()));
  const auto good = ramp();
  sequence_record_to_big_endian(good, saved.data());
  EXPECT_FALSE(engine.sequences().restore(3, saved.data(), 100));
  engine.sequences().get(3, after);
  EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
}

TEST_F(SequencerEngine, InitializeTwiceOnlyResetsAndAnnouncesEveryParameter) {
  engine.initialize(44100.0, 512, 2);
  const auto record = ramp();
  engine.sequences().set(0, &record, sizeof record);
  host.announced.clear();
  const KV_Block_Buffers* buffers = engine.buffers();
  engine.initialize(44100.0, 512, 2);
  std::vector<unsigned> all(69);
  std::iota(all.begin(), all.end(), 0u);
  EXPECT_EQ(host.announced, all);
  EXPECT_EQ(engine.buffers(), buffers);
  _KV_Dorn_Bezier_Sequence got;
  engine.sequences().get(0, got);
  EXPECT_EQ(std::memcmp(&got, &record, sizeof got), 0);
}

TEST_F(SequencerEngine, InitializeTakesANewSampleRateToEveryEffect) {
  engine.initialize(44100.0, 512, 2);
  engine.initialize(96000.0, 512, 2);
  EXPECT_EQ(engine.sample_period(), 1.0f / 96000.0f);
  EXPECT_EQ(engine.control_period(), 9u);
  EXPECT_EQ(engine.beats_per_sample(), float(double(1.0f / 96000.0f) * 120.0 / 60.0));
  EXPECT_EQ(gains.stage.routing().pass_stereo->get_period(), 1.0f / 96000.0f);
  EXPECT_EQ(gains.stage.routing().pass_mono->get_period(), 1.0f / 96000.0f);
  EXPECT_EQ(effects.stereo[3]->get_period(), 1.0f / 96000.0f);
}

TEST_F(SequencerEngine, ResetWithNewMaximumFramesRebuildsTheBuffers) {
  engine.initialize(44100.0, 512, 2);
  render(100);
  engine.reset(44100.0, 1024, 2);
  ASSERT_NE(engine.buffers(), nullptr);
  EXPECT_EQ(engine.buffers()->floats_each(), 1026u);
  EXPECT_EQ(engine.beat_position(), 0.0);
  EXPECT_EQ(engine.control_period(), 2u);
}

TEST_F(SequencerEngine, ResetBeforeInitialize) {
  engine.reset(44100.0, 512, 2);
  EXPECT_EQ(engine.buffers(), nullptr);
  EXPECT_EQ(host.announced.size(), 69u);
  engine.reset(44100.0, 256, 2);
  ASSERT_NE(engine.buffers(), nullptr);
  EXPECT_EQ(engine.buffers()->floats_each(), 258u);
  EXPECT_TRUE(effects.mono.empty());
  engine.initialize(44100.0, 256, 2);
  EXPECT_EQ(effects.mono.size(), 8u);
}

TEST_F(SequencerEngine, AHugeHostTempoSteps1000BeatsPerMinute) {
  engine.initialize(44100.0, 512, 2);
  host.parameters[kParam_SyncWithHost] = 1.0f;
  host.reported_tempo = 1e308;  // would overflow the f32 beat step
  render(4);
  EXPECT_EQ(engine.beats_per_sample(), float(double(kPeriod44k) * 1000.0 / 60.0));
  EXPECT_EQ(engine.beat_position(), double(engine.beats_per_sample()) * 4);
}

}  // namespace
