/*
 * Checks sequence evaluation sample by sample against levels worked out by hand. The fixture
 * builds a three-segment loop of 4 beats, and its evaluate helper renders from a given beat and
 * also catches writes past the requested frames. Some tests rebuild or alter the record first to
 * reach short segments, counts out of range and the default state.
 */
#include "sequence_evaluator.h"

#include <gtest/gtest.h>

#include <vector>

#include "sequence_record.h"
#include "sequence_shapes.h"

namespace {

// Levels 0 -> 1 over beats 0..1, 1 -> 0.5 over 1..2, 0.5 -> 0 over 2..4.
class SequenceEvaluator : public ::testing::Test {
 protected:
  void SetUp() override {
    const float durations[] = {1.0f, 1.0f, 2.0f};
    const float levels[] = {0.0f, 1.0f, 0.5f, 0.0f};
    build_linear_sequence(record, durations, levels, 3);
  }
  std::vector<float> evaluate(double beat, float step, unsigned frames) {
    std::vector<float> out(frames + 1, -99.0f);  // the last one is a canary
    evaluate_sequence(record, beat, step, out.data(), frames);
    EXPECT_EQ(out.back(), -99.0f);
    // The canary is dropped so that tests compare only the frames they asked for.
    out.pop_back();
    return out;
  }
  _KV_Dorn_Bezier_Sequence record;
};

TEST_F(SequenceEvaluator, WalksAcrossSegmentEnds) {
  // From beat 1 the level falls by 0.5 per beat, so beat 1.25 gives 0.875.
  EXPECT_EQ(evaluate(0.0, 0.25f, 8), (std::vector<float>{0.0f, 0.25f, 0.5f, 0.75f, 1.0f, 0.875f, 0.75f, 0.625f}));
}

TEST_F(SequenceEvaluator, BlockStartingOnASegmentStartUsesThatSegment) {
  // Segment 0 extrapolated to beat 2 would give level 2.
  EXPECT_EQ(evaluate(2.0, 0.5f, 3), (std::vector<float>{0.5f, 0.375f, 0.25f}));
  EXPECT_EQ(evaluate(1.0, 0.5f, 2), (std::vector<float>{1.0f, 0.75f}));
}

TEST_F(SequenceEvaluator, WrapsAtTheLoopEndAndFoldsWholeLoops) {
  // Beat 3.75 lies 1.75 into the last segment: 0.5 - 1.75 x 0.25 = 0.0625. The next sample is beat
  // 4, which is beat 0 again.
  EXPECT_EQ(evaluate(3.75, 0.25f, 3), (std::vector<float>{0.0625f, 0.0f, 0.25f}));
  EXPECT_EQ(evaluate(4.0 * 1000 + 0.5, 0.25f, 2), (std::vector<float>{0.5f, 0.75f}));
}

TEST_F(SequenceEvaluator, SegmentShorterThanAStepIsCrossedInOneSample) {
  const float durations[] = {1.0f, 0.1f, 0.9f};
  const float levels[] = {0.0f, 1.0f, 0.0f, 1.0f};
  build_linear_sequence(record, durations, levels, 3);
  const auto out = evaluate(0.75, 0.25f, 4);
  EXPECT_EQ(out[0], 0.75f);
  EXPECT_EQ(out[1], 1.0f);
  // Beat 1.25 is taken on the 0.1-beat segment (extrapolated), beat 1.5 on the next one.
  EXPECT_FLOAT_EQ(out[2], 1.0f - 0.25f / 0.1f);
  // Beat 1.5 lies 0.4 past the last segment's start at 1.1, on a rise from 0 to 1 over 0.9 beats.
  EXPECT_FLOAT_EQ(out[3], 0.4f / 0.9f);
}

TEST_F(SequenceEvaluator, SegmentCountZeroActsAsOne) {
  // The durations stay as built, so beat 1.5 wraps to 1.5 - 4 = -2.5, where segment 0, rising by 1
  // per beat, gives -2.5.
  record.number_of_segments = 0;
  // Segment 0 only, wrapping by the whole duration (4) once beat 1 is passed.
  EXPECT_EQ(evaluate(0.0, 0.5f, 4), (std::vector<float>{0.0f, 0.5f, 1.0f, -2.5f}));
}

TEST_F(SequenceEvaluator, SegmentCountAboveHundredActsAsHundred) {
  std::vector<float> durations(100, 0.01f), levels(101);
  for (unsigned i = 0; i < levels.size(); ++i) levels[i] = float(i % 7) / 7.0f;
  build_linear_sequence(record, durations.data(), levels.data(), 100);
  // 700 steps of 0.003 cover 2.1 beats of a one-beat loop, so the loop end is passed twice.
  const auto hundred = evaluate(0.3, 0.003f, 700);
  record.number_of_segments = 250;
  EXPECT_EQ(evaluate(0.3, 0.003f, 700), hundred);
}

TEST_F(SequenceEvaluator, DefaultSequenceIsSilent) {
  // Replaces the record built in SetUp.
  init_sequence_record(record);
  for (float level : evaluate(1.5, 0.1f, 64)) EXPECT_EQ(level, 0.0f);
}

}  // namespace
