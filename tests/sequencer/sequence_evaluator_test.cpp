#include "sequence_evaluator.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <vector>

#include "../dsp_core/signal_helpers.h"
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

TEST_F(SequenceEvaluator, LevelsOfAnyFiniteRecordStayWithinAGainOfTen) {
  // Segment 0 alone as a host may write it: level G t + H over t = 0, 0.5, 1 at steps of half a
  // beat, then t = -2.5 once the phase passes its end and wraps by the duration, 4.
  struct Case {
    float rise;   // segment_G
    float start;  // segment_H
    std::vector<float> levels;
  };
  const Case cases[] = {
      {1e30f, 0.0f, {0.0f, 10.0f, 10.0f, -10.0f}},
      {-1e30f, 5.0f, {5.0f, -10.0f, -10.0f, 10.0f}},
      {1.0f, 9.5f, {9.5f, 10.0f, 10.0f, 7.0f}},  // within the bound: untouched
  };
  record.number_of_segments = 1;
  for (const auto& c : cases) {
    record.segment_E[0] = record.segment_F[0] = 0.0f;
    record.segment_G[0] = c.rise;
    record.segment_H[0] = c.start;
    EXPECT_EQ(evaluate(0.0, 0.5f, 4), c.levels) << c.rise << " " << c.start;
  }
  // Finite fields whose t overflows to infinity: 0 × infinity is NaN, taken as 0.
  record.segment_D[0] = -1e30f;
  record.one_over_C[0] = 1e30f;
  record.segment_G[0] = 0.0f;
  EXPECT_EQ(evaluate(0.0, 0.5f, 1), std::vector<float>{0.0f});
}

TEST_F(SequenceEvaluator, DefaultSequenceIsSilent) {
  // Replaces the record built in SetUp.
  init_sequence_record(record);
  for (float level : evaluate(1.5, 0.1f, 64)) EXPECT_EQ(level, 0.0f);
}

// The evaluator written as one walk that evaluates each sample as it goes.
std::vector<float> evaluate_in_one_walk(const _KV_Dorn_Bezier_Sequence& r, double beat, float step, unsigned frames) {
  auto bounded = [](float level) {
    if (level >= -10.0f) return level <= 10.0f ? level : 10.0f;
    return level < -10.0f ? -10.0f : 0.0f;
  };
  const double duration = r.sequence_duration;
  double loops;
  double phase = std::modf(beat / duration, &loops) * duration;
  const unsigned n = r.number_of_segments == 0 ? 1 : std::min(r.number_of_segments, 100u);
  unsigned s = 0;
  for (unsigned i = 1; i < n; ++i)
    if (double(r.running_sum_duration[i - 1]) <= phase && phase < double(r.running_sum_duration[i])) {
      s = i;
      break;
    }
  std::vector<float> out(frames);
  for (unsigned j = 0; j < frames; ++j) {
    const float t = (static_cast<float>(phase) - r.segment_D[s]) * r.one_over_C[s];
    out[j] = bounded(((r.segment_E[s] * t + r.segment_F[s]) * t + r.segment_G[s]) * t + r.segment_H[s]);
    phase += step;
    if (!(double(r.running_sum_duration[s]) >= phase) && ++s >= n) {
      phase -= duration;
      s = 0;
    }
  }
  return out;
}

// The two passes give the one walk's bits: the 100-segment curve at several
// tempi, segments far shorter than a step (more segment ends in a block than
// the walk notes before it shades them), levels beyond the bound and NaN
// coefficients, segment counts of 0 and 250, beats before 0 and many loops on.
TEST_F(SequenceEvaluator, BothPassesGiveTheOneWalksBits) {
  _KV_Dorn_Bezier_Sequence curve;
  build_hundred_segment_curve(curve, 3);
  _KV_Dorn_Bezier_Sequence wild = curve;
  const auto noise = kv_test::noise(400, 77u);
  for (unsigned i = 0; i < 100; ++i) {
    wild.segment_E[i] = 300.0f * noise[i];
    wild.segment_F[i] = 40.0f * noise[100 + i];
    wild.segment_G[i] = i % 17 == 0 ? std::numeric_limits<float>::quiet_NaN() : 5.0f * noise[200 + i];
    wild.segment_H[i] = i % 29 == 0 ? std::numeric_limits<float>::infinity() : 12.0f * noise[300 + i];
  }
  _KV_Dorn_Bezier_Sequence none = record, many = curve;
  none.number_of_segments = 0;
  many.number_of_segments = 250;
  struct Case {
    const _KV_Dorn_Bezier_Sequence* r;
    double beat;
    float step;
  };
  const Case cases[] = {{&curve, 0.0, 1.0f / 400.0f}, {&curve, 3.3, 0.0041666f},
                        {&curve, -7.25, 0.01f},       {&curve, 1e6 + 0.1, 1.0f / 24000},
                        {&curve, 5.0, 0.1f},          {&wild, 2.0, 1.0f / 3000.0f},
                        {&wild, 0.5, 0.07f},          {&record, 3.9, 0.003f},
                        {&none, 1.5, 0.01f},          {&many, 6.0, 0.02f}};
  const unsigned lengths[] = {0, 1, 3, 4, 5, 63, 64, 65, 200, 511, 512};
  for (const Case& c : cases)
    for (unsigned frames : lengths) {
      const std::vector<float> ours = [&] {
        std::vector<float> out(frames + 1, -99.0f);
        evaluate_sequence(*c.r, c.beat, c.step, out.data(), frames);
        EXPECT_EQ(out.back(), -99.0f) << "past the block";
        out.pop_back();
        return out;
      }();
      const std::vector<float> theirs = evaluate_in_one_walk(*c.r, c.beat, c.step, frames);
      for (unsigned j = 0; j < frames; ++j)
        ASSERT_EQ(std::bit_cast<uint32_t>(ours[j]), std::bit_cast<uint32_t>(theirs[j]))
            << "beat " << c.beat << " step " << c.step << " frame " << j << " of " << frames;
    }
}

}  // namespace
