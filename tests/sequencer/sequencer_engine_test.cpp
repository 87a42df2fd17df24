// The engine's contract, run once over each kind of slot stage: the
// effect-object stage (Dorn, Pell) and a stage that runs its own slots (as
// VixV2 does). Both scale slot k by k + 2, so every slot's share of the mix
// is told apart.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <numeric>
#include <vector>

#include "engine_fixture.h"
#include "sequence_record.h"
#include "sequence_shapes.h"

namespace {

// Kept in single precision because the periods handed to the stage are compared with it for exact
// equality.
constexpr float kPeriod44k = 1.0f / 44100.0f;
constexpr double kBeatsPerSample44k = 2.0 / 44100.0;  // 120 BPM: two beats a second

void expect_all(const std::vector<float>& v, float value) {
  // ASSERT_EQ leaves only this helper at the first mismatch, which avoids one failure per sample.
  // The calling test goes on.
  for (float x : v) ASSERT_EQ(x, value);
}

// Levels 0 -> 1 over the first 0.001 beat, back to 0 over the next 0.002.
_KV_Dorn_Bezier_Sequence ramp() {
  _KV_Dorn_Bezier_Sequence record;
  init_sequence_header(record);
  const float durations[] = {0.001f, 0.002f};
  // There is one level more than there are durations: segment i runs from level i to level i + 1.
  const float levels[] = {0.0f, 1.0f, 0.0f};
  build_linear_sequence(record, durations, levels, 2);
  return record;
}

// The ramp's level at a beat, worked out on its own.
double ramp_level(double beat) {
  // The sequence repeats every 0.003 beat, about 66 samples at 44.1 kHz and 120 BPM. Beat 0.005
  // has phase 0.002, halfway down the second segment, so the level is 0.5.
  const double phase = std::fmod(beat, 0.003);
  return phase < 0.001 ? phase / 0.001 : 1.0 - (phase - 0.001) / 0.002;
}

template <class Stage>
class SequencerEngine : public ::testing::Test {
 protected:
  struct Stereo {
    std::vector<float> left, right;
  };

  // Renders a constant input (1 on the left, 0.5 on the right) and checks the canaries past the output.
  Stereo render(unsigned frames) {
    std::vector<float> in_left(frames, 1.0f), in_right(frames, 0.5f);
    // Each output has one float more than the engine is asked to fill. It is removed after the
    // check, so tests see just the rendered frames.
    Stereo out{std::vector<float>(frames + 1, 7.0f), std::vector<float>(frames + 1, 7.0f)};
    engine.render_stereo(in_left.data(), in_right.data(), out.left.data(), out.right.data(), frames);
    // EXPECT is needed here, as the ASSERT macros return without a value and do not compile in a
    // function that returns one.
    EXPECT_EQ(out.left.back(), 7.0f);
    EXPECT_EQ(out.right.back(), 7.0f);
    out.left.pop_back();
    out.right.pop_back();
    return out;
  }
  // Slots count from 0 here, while the comments in the tests count them from 1. Types take
  // parameters 53 to 60 and mix levels 61 to 68, the last of the 69 parameters.
  void set_type(unsigned slot, float type) { host.parameters[53 + slot] = type; }
  void set_mix_level(unsigned slot, float level) { host.parameters[61 + slot] = level; }

  Fake_Host host;
  Stage kind;
  // Declared last because members are constructed in order of declaration, and the engine is
  // handed both the host and the stage.
  Dorn_Engine engine{kDornLayout, host, kind.stage, 44100.0, 512};
};

using Stages = ::testing::Types<Gain_Effect_Stage, Gain_Direct_Stage>;
// Each typed test is compiled once per stage. The fixture is then a dependent base class, so its
// members have to be reached through this->.
TYPED_TEST_SUITE(SequencerEngine, Stages);

TYPED_TEST(SequencerEngine, SilentBeforeInitializeWhileTheBeatMoves) {
  const auto out = this->render(100);
  expect_all(out.left, 0.0f);
  expect_all(out.right, 0.0f);
  EXPECT_NEAR(this->engine.beats_per_sample(), kBeatsPerSample44k, 1e-12);
  // Exact equality holds because the position is the float step widened to double and multiplied
  // by the frame count. Adding up single samples could round differently.
  EXPECT_EQ(this->engine.beat_position(), double(this->engine.beats_per_sample()) * 100);
  EXPECT_EQ(this->engine.buffers(), nullptr);
  // Before initialize the stage is not configured, although the tempo is already followed.
  EXPECT_EQ(this->kind.configurations(), 0);
}

TYPED_TEST(SequencerEngine, WetDryAndOutputLevelLaw) {
  this->engine.initialize(44100.0, 512, 2);
  this->set_type(0, 1);  // slot 1 (gain 2) Level: slot sum S = 2 * 0.25 * input
  this->set_mix_level(0, 0.25f);
  this->host.parameters[kParam_OutputLevel] = 0.5f;
  // The factor is (|wet| * S + (1 - |wet|) * input) * output level. At wet 0.5 the left side gives
  // (0.5 * 0.5 + 0.5 * 1) * 0.5 = 0.375, and a negative wet value gives the same as its magnitude.
  for (auto [wet, factor] : {std::pair{1.0f, 0.25f}, {0.0f, 0.5f}, {0.5f, 0.375f}, {-1.0f, 0.25f}, {-0.5f, 0.375f}}) {
    this->host.parameters[kParam_WetDryMix] = wet;
    // Parameters are read at control updates, several calls apart. The reset makes an update due,
    // so the next render uses the new wet value.
    this->engine.reset(44100.0, 512, 2);
    const auto out = this->render(64);
    expect_all(out.left, factor);
    expect_all(out.right, factor * 0.5f);
  }
}

TYPED_TEST(SequencerEngine, AllOffGivesTheDryTerm) {
  this->engine.initialize(44100.0, 512, 2);
  this->host.parameters[kParam_WetDryMix] = 0.25f;
  const auto out = this->render(32);
  // Only the dry share 1 - 0.25 = 0.75 is left, times 1 on the left and 0.5 on the right.
  expect_all(out.left, 0.75f);
  expect_all(out.right, 0.375f);
}

TYPED_TEST(SequencerEngine, OutOfRangeTypeAddsNothing) {
  this->engine.initialize(44100.0, 512, 2);
  // 3.2 rounds to 3, one past Curve. The controls keep that number and do not turn it into Off,
  // yet the slot adds nothing. The output is 0 and not the dry input because the mix is fully wet
  // unless a test changes it.
  this->set_type(4, 3.2f);
  const auto out = this->render(16);
  expect_all(out.left, 0.0f);
  EXPECT_EQ(this->engine.controls().sequence_type[4], 3);
}

TYPED_TEST(SequencerEngine, CurveFollowsTheEnvelopeAcrossPieces) {
  // Buffers of 64 frames; a 200-frame slice is rendered in pieces.
  this->engine.initialize(44100.0, 64, 1);
  const auto record = ramp();
  ASSERT_TRUE(this->engine.sequences().set(2, &record, sizeof record));
  this->set_type(2, 1.5f);  // rounds to Curve; slot 3 has gain 4
  this->set_mix_level(2, 0.5f);
  std::vector<float> in(200, 1.0f), out(201, 7.0f);
  // The slice is over three times the buffer size, so the beat has to carry on from one piece to
  // the next. A restart or a skipped sample at a seam would put the rest of the curve out of step.
  this->engine.render_mono(in.data(), out.data(), 200);
  EXPECT_EQ(out[200], 7.0f);
  // Gain 4 times mix level 0.5 makes the peak 2. The tolerance leaves room for single-precision
  // rounding of the beat step and the cubic.
  for (unsigned j = 0; j < 200; ++j) ASSERT_NEAR(out[j], 4.0 * 0.5 * ramp_level(j * kBeatsPerSample44k), 2e-4) << j;
}

TYPED_TEST(SequencerEngine, StereoSplitSendsOddSlotsLeftAndEvenSlotsRight) {
  this->engine.initialize(44100.0, 512, 2);
  this->host.parameters[kParam_StereoSplit] = 1.0f;
  this->host.parameters[kParam_WetDryMix] = 0.5f;
  this->set_type(0, 1);  // slot 1, gain 2, left only
  auto out = this->render(8);
  // The left gets half of the slot's 2 plus half of the dry 1, which is 1.5. The right has no slot
  // yet, so only its dry half remains, 0.25.
  expect_all(out.left, 0.5f * 2.0f * 1.0f + 0.5f * 1.0f);
  expect_all(out.right, 0.5f * 0.5f);
  this->set_type(1, 1);  // slot 2, gain 3, right only
  this->engine.reset(44100.0, 512, 2);
  out = this->render(8);
  expect_all(out.left, 1.5f);
  // Slot 2 sees the right input of 0.5: 0.5 * 3 * 0.5 + 0.25 = 1. The left keeps its 1.5, so
  // neither slot leaks into the other side.
  expect_all(out.right, 0.5f * 3.0f * 0.5f + 0.25f);
}

TYPED_TEST(SequencerEngine, MonoRendersInPlace) {
  this->engine.initialize(44100.0, 512, 1);
  this->set_type(7, 1);  // slot 8, gain 9
  std::vector<float> io(10, 1.0f);
  // Input and output are the same buffer, so the engine has to be done with a sample's input
  // before it writes that sample.
  this->engine.render_mono(io.data(), io.data(), 10);
  expect_all(io, 9.0f);
}

TYPED_TEST(SequencerEngine, ControlUpdateRunsOnEveryPeriodPlusOneCalls) {
  this->engine.initialize(44100.0, 512, 2);
  ASSERT_EQ(this->engine.control_period(), 4u);  // lrintf(44100 * 0.05 / 512) = lrintf(4.31)
  std::vector<int> updated_on;
  for (int call = 1; call <= 11; ++call) {
    // The count of stage configurations shows whether this call ran a control update.
    const int before = this->kind.configurations();
    // If the empty second call were not counted, the next update would come on call 7 and not on
    // call 6.
    this->render(call == 2 ? 0 : 16);  // a zero-frame call still counts
    if (this->kind.configurations() != before) updated_on.push_back(call);
  }
  EXPECT_EQ(updated_on, (std::vector<int>{1, 6, 11}));
}

TYPED_TEST(SequencerEngine, ZeroFramesWriteNothingAndKeepTheBeat) {
  this->engine.initialize(44100.0, 512, 2);
  this->render(10);
  const double beat = this->engine.beat_position();
  // With zero frames the output buffers hold nothing but the canary, so a single stray write would
  // show in render.
  this->render(0);
  EXPECT_EQ(this->engine.beat_position(), beat);
}

// A non-finite sample reaches the slots as silence and a finite one held within
// +-1e6, anything within the bound as it is. The dry path carries the input as
// it is, and at Wet/Dry 1 (dry level 0) adds nothing, non-finite input included.
TYPED_TEST(SequencerEngine, InputReachesTheSlotsFiniteAndBounded) {
  constexpr float kNan = std::numeric_limits<float>::quiet_NaN(), kInf = std::numeric_limits<float>::infinity();
  struct Case {
    float in, slot_in;
  };
  // The table covers both signs and both sides of the bound. -999999.94 is the float next to -1e6
  // and has to pass unchanged.
  const Case cases[] = {{kNan, 0.0f},
                        {-kInf, 0.0f},
                        {kInf, 0.0f},
                        {FLT_MAX, 1e6f},
                        {-1e7f, -1e6f},
                        {1e6f, 1e6f},
                        {-999999.94f, -999999.94f},
                        {0.25f, 0.25f}};
  this->engine.initialize(44100.0, 512, 2);
  this->set_type(0, 1);
  for (float wet : {0.5f, 1.0f}) {
    SCOPED_TRACE(::testing::Message() << "Wet/Dry " << wet);
    this->host.parameters[kParam_WetDryMix] = wet;
    this->engine.reset(44100.0, 512, 2);
    std::vector<float> in(std::size(cases)), left(in.size()), right(in.size());
    for (std::size_t j = 0; j < in.size(); ++j) in[j] = cases[j].in;
    this->engine.render_stereo(in.data(), in.data(), left.data(), right.data(), static_cast<uint32_t>(in.size()));
    // This is the slot's own output before the mix, which shows what the slot received apart from
    // the dry path.
    const float* slot = this->engine.buffers()->slot_left[0].data();
    for (std::size_t j = 0; j < in.size(); ++j) {
      SCOPED_TRACE(::testing::Message() << "input " << cases[j].in);
      EXPECT_EQ(slot[j], 2.0f * cases[j].slot_in);  // slot 1 scales by 2
      const float wet_term = slot[j] * wet;
      // NaN or infinity times 0 is NaN, so at Wet/Dry 1 the dry term has to be left out, not
      // multiplied by its zero level. Otherwise a bad input sample would reach the output.
      if (wet == 1.0f)
        EXPECT_EQ(left[j], wet_term);
      else if (std::isfinite(cases[j].in))
        EXPECT_EQ(left[j], cases[j].in * (1.0f - wet) + wet_term);
      else
        EXPECT_FALSE(std::isfinite(left[j])) << "the dry path carries the input as it is";
    }
  }
}

TYPED_TEST(SequencerEngine, InitializeTwiceOnlyResetsAndAnnouncesEveryParameter) {
  this->engine.initialize(44100.0, 512, 2);
  const auto record = ramp();
  this->engine.sequences().set(0, &record, sizeof record);
  // Drops the events of the first initialize, so the list below holds those of the second alone.
  this->host.announced.clear();
  const KV_Block_Buffers* buffers = this->engine.buffers();
  this->engine.initialize(44100.0, 512, 2);
  std::vector<unsigned> all(69);
  std::iota(all.begin(), all.end(), 0u);
  // Comparing the whole list requires parameters 0 to 68 in order, each announced once.
  EXPECT_EQ(this->host.announced, all);
  // The same pointer means that the buffers were kept: neither the rate nor the maximum frames
  // changed.
  EXPECT_EQ(this->engine.buffers(), buffers);
  _KV_Dorn_Bezier_Sequence got;
  this->engine.sequences().get(0, got);
  EXPECT_EQ(std::memcmp(&got, &record, sizeof got), 0);
}

TYPED_TEST(SequencerEngine, InitializeTakesANewSampleRate) {
  this->engine.initialize(44100.0, 512, 2);
  // The engine is already allocated here, yet each value derived from the rate has to be worked
  // out again: sample period, control period and beat step.
  this->engine.initialize(96000.0, 512, 2);
  EXPECT_EQ(this->engine.sample_period(), 1.0f / 96000.0f);
  EXPECT_EQ(this->engine.control_period(), 9u);  // lrintf(96000 * 0.05 / 512) = lrintf(9.375)
  EXPECT_NEAR(this->engine.beats_per_sample(), 2.0 / 96000.0, 1e-12);
}

TYPED_TEST(SequencerEngine, ResetWithNewMaximumFramesRebuildsTheBuffers) {
  this->engine.initialize(44100.0, 512, 2);
  this->render(100);
  this->engine.reset(44100.0, 1024, 2);
  ASSERT_NE(this->engine.buffers(), nullptr);
  // Each buffer holds two floats more than the maximum frames, here 1024 + 2.
  EXPECT_EQ(this->engine.buffers()->floats_each(), 1026u);
  EXPECT_EQ(this->engine.beat_position(), 0.0);
  EXPECT_EQ(this->engine.control_period(), 2u);  // lrintf(2.15)
}

TYPED_TEST(SequencerEngine, ResetBeforeInitialize) {
  this->engine.reset(44100.0, 512, 2);
  // The engine was constructed with 512 maximum frames, so this reset sees no change and builds
  // nothing. The reset to 256 below does build buffers.
  EXPECT_EQ(this->engine.buffers(), nullptr);
  EXPECT_EQ(this->host.announced.size(), 69u);
  this->engine.reset(44100.0, 256, 2);
  ASSERT_NE(this->engine.buffers(), nullptr);
  EXPECT_EQ(this->engine.buffers()->floats_each(), 258u);
  // Having buffers is not the same as being allocated: a reset can bring the first, while the
  // second takes initialize.
  EXPECT_FALSE(this->engine.is_allocated());
  this->engine.initialize(44100.0, 256, 2);
  EXPECT_TRUE(this->engine.is_allocated());
}

TYPED_TEST(SequencerEngine, AHugeHostTempoSteps1000BeatsPerMinute) {
  this->engine.initialize(44100.0, 512, 2);
  this->host.parameters[kParam_SyncWithHost] = 1.0f;
  this->host.reported_tempo = 1e308;  // would overflow the f32 beat step
  this->render(4);
  // The tempo is held at 1000 BPM, about 0.000378 beat per sample, so the step and the position
  // stay finite.
  EXPECT_NEAR(this->engine.beats_per_sample(), 1000.0 / 60.0 / 44100.0, 1e-11);
  EXPECT_EQ(this->engine.beat_position(), double(this->engine.beats_per_sample()) * 4);
}

// What only the effect-object stage does: it runs no effect for an Off slot,
// and hands every effect the period.
class EffectStageEngine : public SequencerEngine<Gain_Effect_Stage> {};

TEST_F(EffectStageEngine, AnOffSlotRunsNoEffectAndAnOutOfRangeTypeRunsIt) {
  engine.initialize(44100.0, 512, 2);
  set_type(4, 3.2f);
  render(16);
  // Slot index 4 runs its effect for one block even though type 3 adds nothing to the mix. Only
  // the Off slots are skipped.
  for (unsigned k = 0; k < 8; ++k) EXPECT_EQ(kind.effects.stereo[k]->blocks, k == 4 ? 1 : 0) << k;
  for (auto& e : kind.effects.mono) EXPECT_EQ(e->blocks, 0);
}

TEST_F(EffectStageEngine, StereoSplitAndMonoRunTheMonoEffects) {
  engine.initialize(44100.0, 512, 2);
  host.parameters[kParam_StereoSplit] = 1.0f;
  set_type(0, 1);
  render(8);
  // A split slot feeds one channel, so its mono effect does the work and the stereo one stays
  // idle.
  EXPECT_EQ(kind.effects.mono[0]->blocks, 1);
  EXPECT_EQ(kind.effects.stereo[0]->blocks, 0);
}

TEST_F(EffectStageEngine, EveryEffectTakesANewSampleRate) {
  engine.initialize(44100.0, 512, 2);
  engine.initialize(96000.0, 512, 2);
  EXPECT_EQ(kind.stage.routing().pass_stereo->get_period(), 1.0f / 96000.0f);
  EXPECT_EQ(kind.stage.routing().pass_mono->get_period(), 1.0f / 96000.0f);
  // This slot is Off and does not render, but its effect has to take the new period too, ready for
  // when the slot is switched on.
  EXPECT_EQ(kind.effects.stereo[3]->get_period(), 1.0f / 96000.0f);
}

TEST_F(EffectStageEngine, EffectsAreCreatedByTheFirstInitializeOnly) {
  engine.reset(44100.0, 256, 2);
  // A reset before initialize may build buffers but creates no effects.
  EXPECT_TRUE(kind.effects.mono.empty());
  engine.initialize(44100.0, 256, 2);
  EXPECT_EQ(kind.effects.mono.size(), 8u);
  engine.initialize(44100.0, 256, 2);
  // Still eight: a repeated initialize keeps the effects and does not append a second set.
  EXPECT_EQ(kind.effects.mono.size(), 8u);
}

// What the engine tells a stage.
class DirectStageEngine : public SequencerEngine<Gain_Direct_Stage> {};

TEST_F(DirectStageEngine, ConfigureGetsTheTempoTheRateAndThePeriod) {
  host.parameters[kParam_Tempo] = 90.0f;
  engine.initialize(48000.0, 512, 2);
  // The first render runs a control update, which hands the stage its context.
  render(4);
  EXPECT_EQ(kind.context.tempo, 90.0);
  EXPECT_EQ(kind.context.sample_rate, 48000.0);
  EXPECT_EQ(kind.context.sample_period, 1.0f / 48000.0f);
}

TEST_F(DirectStageEngine, ResetIsToldWhetherTheRateChanged) {
  engine.initialize(44100.0, 512, 2);
  EXPECT_EQ(kind.allocated_period, kPeriod44k);
  engine.reset(44100.0, 512, 2);
  engine.initialize(96000.0, 512, 2);
  engine.reset(96000.0, 512, 2);
  // Both initialize and reset end in a stage reset, so two calls of each make four.
  ASSERT_EQ(kind.resets.size(), 4u);
  // The first is false because the engine was constructed at 44100 already. Only the step to 96000
  // counts as a change, and the reset after it does not.
  const bool changed[] = {false, false, true, false};
  const float periods[] = {kPeriod44k, kPeriod44k, 1.0f / 96000.0f, 1.0f / 96000.0f};
  for (unsigned r = 0; r < 4; ++r) {
    EXPECT_EQ(kind.resets[r].rate_changed, changed[r]) << r;
    EXPECT_EQ(kind.resets[r].period, periods[r]) << r;
  }
}

TEST_F(DirectStageEngine, RunningOutOfMemoryLeavesTheEngineAsItWas) {
  kind.fail_allocation = true;
  // A failed initialize has to leave no half-built state: not allocated, no buffers and silent
  // output, as before the call. The later attempt then succeeds on the same engine.
  EXPECT_FALSE(engine.initialize(44100.0, 512, 2));
  EXPECT_FALSE(engine.is_allocated());
  EXPECT_EQ(engine.buffers(), nullptr);
  expect_all(render(16).left, 0.0f);
  kind.fail_allocation = false;
  ASSERT_TRUE(engine.initialize(44100.0, 512, 2));
  set_type(0, 1);
  expect_all(render(16).left, 2.0f);
  kind.fail_allocation = true;
  // On a running engine a failed reset reports false but must not take away what the stage already
  // has.
  EXPECT_FALSE(engine.reset(44100.0, 512, 2));
  expect_all(render(16).left, 2.0f);  // the slots keep running as they were
}

// The records, which no stage touches.
class EngineRecords : public SequencerEngine<Gain_Direct_Stage> {};

TEST_F(EngineRecords, FirstInitializeWritesTheDefaultOnlyWhereNothingWasSet) {
  const auto record = ramp();
  // One slot is filled by set and another by restore, both ahead of the first initialize, which
  // must leave both alone.
  ASSERT_TRUE(engine.sequences().set(1, &record, sizeof record));
  std::vector<uint8_t> saved(sizeof record);
  sequence_record_to_big_endian(record, saved.data());
  ASSERT_TRUE(engine.sequences().restore(5, saved.data(), saved.size()));
  engine.initialize(44100.0, 512, 2);
  _KV_Dorn_Bezier_Sequence got;
  engine.sequences().get(1, got);
  EXPECT_EQ(std::memcmp(&got, &record, sizeof got), 0);
  engine.sequences().get(5, got);
  EXPECT_EQ(got.number_of_segments, 2u);
  // 0.001 is the start of the ramp's second segment. The default would have 1 here, so this tells
  // the two apart.
  EXPECT_EQ(got.segment_D[1], 0.001f);
  EXPECT_EQ(got.needs_update, -1);

  // The default: two one-beat segments at level 0.
  engine.sequences().get(0, got);
  EXPECT_EQ(got.needs_update, -1);
  EXPECT_EQ(got.number_of_segments, 2u);
  EXPECT_EQ(got.sequence_duration, 2.0f);
  EXPECT_EQ(got.segment_beat_division, 1.0f);
  for (unsigned i = 0; i < 100; ++i) {
    ASSERT_EQ(got.running_sum_duration[i], i == 0 ? 1.0f : 2.0f) << i;
    ASSERT_EQ(got.segment_duration[i], i < 2 ? 1.0f : 0.0f) << i;
    ASSERT_EQ(got.segment_C[i], 1.0f) << i;
    ASSERT_EQ(got.one_over_C[i], 1.0f) << i;
    ASSERT_EQ(got.segment_D[i], i == 1 ? 1.0f : 0.0f) << i;
    // At level 0 all four coefficients of the level cubic and the cubic derived from them are
    // zero, as are segment_A and segment_B.
    for (const float* field : {got.segment_A, got.segment_B, got.segment_E, got.segment_F, got.segment_G, got.segment_H,
                               got.segment_P, got.segment_Q, got.segment_R, got.segment_S})
      ASSERT_EQ(field[i], 0.0f) << i;
  }
}

TEST_F(EngineRecords, RefusedRecordsChangeNothing) {
  engine.initialize(44100.0, 512, 2);
  _KV_Dorn_Bezier_Sequence before, bad = ramp(), after;
  engine.sequences().get(3, before);
  // One infinite value in a segment in use is enough for the whole record to be refused, through
  // set as well as through restore.
  bad.one_over_C[1] = std::numeric_limits<float>::infinity();
  EXPECT_FALSE(engine.sequences().set(3, &bad, sizeof bad));
  EXPECT_FALSE(engine.sequences().set(3, &bad, sizeof bad - 1));
  std::vector<uint8_t> saved(sizeof bad);
  sequence_record_to_big_endian(bad, saved.data());
  EXPECT_FALSE(engine.sequences().restore(3, saved.data(), saved.size()));
  const auto good = ramp();
  sequence_record_to_big_endian(good, saved.data());
  // The contents are acceptable this time, so the refusal comes from the length alone.
  EXPECT_FALSE(engine.sequences().restore(3, saved.data(), 100));
  engine.sequences().get(3, after);
  // A refused call must not write part of a record: the slot is compared byte for byte with its
  // earlier contents.
  EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
}

TEST_F(EngineRecords, AHeaderOnlyRecordRestoresAsUnset) {
  _KV_Dorn_Bezier_Sequence header;
  init_sequence_header(header);
  std::vector<uint8_t> saved(sizeof header);
  sequence_record_to_big_endian(header, saved.data());
  const auto record = ramp();
  ASSERT_TRUE(engine.sequences().set(2, &record, sizeof record));
  // Restoring a header-only record over the ramp makes the slot unset again, so the first
  // initialize fills it. The duration tells them apart: 2 for the default, 0.003 for the ramp.
  ASSERT_TRUE(engine.sequences().restore(2, saved.data(), saved.size()));
  engine.initialize(44100.0, 512, 2);
  _KV_Dorn_Bezier_Sequence got;
  engine.sequences().get(2, got);
  EXPECT_EQ(got.sequence_duration, 2.0f) << "the first Initialize writes the default into it";
  ASSERT_TRUE(engine.sequences().set(2, &record, sizeof record));
  // No later initialize would fill the slot now, so restore has to put the default there itself.
  ASSERT_TRUE(engine.sequences().restore(2, saved.data(), saved.size()));
  engine.sequences().get(2, got);
  EXPECT_EQ(got.sequence_duration, 2.0f) << "after it, the default at once";
  EXPECT_EQ(got.needs_update, -1);
}

}  // namespace
