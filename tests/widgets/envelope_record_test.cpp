// The envelope to and from the 4420-byte record, and the rule it shares with the effects.
#include "envelope_record.h"

#include <sequence_record.h>
#include <sequence_shapes.h>
#include <sequence_store.h>

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>

namespace kv_widgets_test {

namespace {
// The curve after the editors' set-up: division "1/8", end points at 0, 2, 4.
EnvelopeCurve setUpCurve() {
  EnvelopeCurve curve;
  curve.set_beat_snap_division(8.0f);
  return curve;
}

// Zeroes every byte, so the update counter starts at 0 and whatever the tests find in the record
// was written by the export.
_KV_Vix_Bezier_Sequence blank() {
  _KV_Vix_Bezier_Sequence record;
  std::memset(&record, 0, sizeof record);
  return record;
}

// A record of n one-beat segments rising by 0.1 each (of 100 at most, the
// count stored as n), division 2.
_KV_Vix_Bezier_Sequence ramp(unsigned n) {
  _KV_Vix_Bezier_Sequence record = blank();
  // Filled to capacity whatever n is, with one level more than durations, since each segment lies
  // between two levels.
  float durations[kMaxSegments], levels[kMaxSegments + 1];
  for (unsigned i = 0; i <= kMaxSegments; ++i) levels[i] = 0.1f * static_cast<float>(i);
  std::fill_n(durations, kMaxSegments, 1.0f);
  build_linear_sequence(record, durations, levels, n);
  // Stores n unclamped, so that a count such as 0 or 150 reaches the import as it stands.
  record.number_of_segments = n;
  record.segment_beat_division = 2.0f;
  return record;
}
}  // namespace

TEST(EnvelopeRecord, TheDefaultCurveExportsTwoTwoBeatSegments) {
  _KV_Vix_Bezier_Sequence record = blank();
  // Any start value but 0 shows that the export adds one to the counter and does not set it.
  record.needs_update = 41;
  export_sequence_record(setUpCurve(), record);
  EXPECT_EQ(record.needs_update, 42);
  EXPECT_EQ(record.number_of_segments, 2u);
  for (unsigned i = 0; i < 2; ++i) {
    // Along a segment the beat is A t^3 + B t^2 + C t + D. With the handles at the thirds, A and B
    // cancel, C is the length and D the start. The thirds are rounded floats, hence NEAR for A and
    // B.
    EXPECT_FLOAT_EQ(record.segment_D[i], 2.0f * static_cast<float>(i));
    EXPECT_FLOAT_EQ(record.segment_C[i], 2.0f);
    EXPECT_NEAR(record.segment_A[i], 0.0f, 1e-6f);
    EXPECT_NEAR(record.segment_B[i], 0.0f, 1e-6f);
    for (const float* level : {record.segment_E, record.segment_F, record.segment_G, record.segment_H})
      EXPECT_EQ(level[i], 0.0f);
    EXPECT_FLOAT_EQ(record.running_sum_duration[i], 2.0f * static_cast<float>(i + 1));
    EXPECT_FLOAT_EQ(record.one_over_C[i], 0.5f);
  }
  EXPECT_FLOAT_EQ(record.sequence_duration, 4.0f);
  // Entries past the count get a length of 1 and not 0, which keeps a division by them finite.
  for (unsigned i = 2; i < kMaxSegments; ++i) {
    EXPECT_EQ(record.segment_duration[i], 1.0f) << i;
    EXPECT_EQ(record.segment_C[i], 1.0f) << i;
    EXPECT_EQ(record.segment_D[i], 0.0f) << i;
  }
  EXPECT_EQ(record.segment_beat_division, 2.0f);
  EXPECT_EQ(record.segment_file_version, 1u);
  export_sequence_record(setUpCurve(), record);  // unchanged curve: still one more
  EXPECT_EQ(record.needs_update, 43);
}

TEST(EnvelopeRecord, ARoundTripReproducesPointsHandleAmplitudesAndDivision) {
  EnvelopeCurve curve = setUpCurve();
  curve.add_segment_to_end();
  curve.set_curve_point(1, 1.25f, 0.8f);
  curve.set_control_point(1, 0, -0.2f);
  curve.set_control_point(4, 0, 1.3f);
  // Sets the last point to 0.4 as well, so the curve read back has to close its loop at that
  // level.
  curve.set_curve_point(0, 0, 0.4f);
  _KV_Vix_Bezier_Sequence record = blank();
  export_sequence_record(curve, record);
  EnvelopeCurve read;
  ASSERT_TRUE(import_sequence_record(record, read));
  ASSERT_EQ(read.number_of_segments(), 3u);
  for (unsigned i = 0; i <= 3; ++i) {
    // The levels pass through cubic coefficients and back, so a small rounding error is allowed.
    EXPECT_NEAR(read.curve_point(i).x, curve.curve_point(i).x, 1e-6) << i;
    EXPECT_NEAR(read.curve_point(i).y, curve.curve_point(i).y, 1e-6) << i;
  }
  for (unsigned j = 0; j < 6; ++j) {
    EXPECT_NEAR(read.control_point(j).y, curve.control_point(j).y, 1e-6) << j;
    // Exact, because the handle's beat has to be the lock of the curve just read, not a value
    // solved from the cubic.
    EXPECT_EQ(read.control_point(j).x, read.lock_control_point(j)) << j;
  }
  EXPECT_EQ(read.beat_snap_division(), 2.0f);
}

TEST(EnvelopeRecord, SegmentCountsAreClampedWithoutAZeroWidthSegment) {
  struct Case {
    unsigned count, shown;
    float end;
  };
  // 150 is cut to 100 segments, ending at beat 100. Counts 1 and 0 both mean the first segment
  // alone, split in two so that the curve has its least number of segments and still ends at beat
  // 1.
  for (Case c : {Case{150, 100, 100.0f}, Case{5, 5, 5.0f}, Case{1, 2, 1.0f}, Case{0, 2, 1.0f}}) {
    EnvelopeCurve curve;
    ASSERT_TRUE(import_sequence_record(ramp(c.count), curve)) << c.count;
    EXPECT_EQ(curve.number_of_segments(), c.shown) << c.count;
    EXPECT_FLOAT_EQ(curve.curve_point(c.shown).x, c.end) << c.count;
    _KV_Vix_Bezier_Sequence record = blank();
    export_sequence_record(curve, record);
    for (unsigned i = 0; i < record.number_of_segments; ++i) {
      // A segment of no width would have a C of 0 and an infinite one_over_C.
      EXPECT_GT(record.segment_C[i], 0.0f) << c.count << " segment " << i;
      EXPECT_TRUE(std::isfinite(record.one_over_C[i])) << c.count << " segment " << i;
    }
  }
  // One segment split at t = 1/2: the middle of the one-beat ramp.
  EnvelopeCurve curve;
  ASSERT_TRUE(import_sequence_record(ramp(1), curve));
  EXPECT_FLOAT_EQ(curve.curve_point(1).x, 0.5f);
  EXPECT_FLOAT_EQ(curve.curve_point(1).y, 0.05f);
}

// Both limits are included, and 3 is kept although no pop-up value gives it. A division out of
// range does not refuse the record, and the beats stay as stored: point 4 is at beat 4 in every
// case.
TEST(EnvelopeRecord, DivisionsOutsideAQuarterToSixteenBecomeOne) {
  const std::pair<float, float> divisions[] = {{3.0f, 3.0f}, {0.25f, 0.25f}, {16.0f, 16.0f},
                                               {0.2f, 1.0f}, {20.0f, 1.0f},  {NAN, 1.0f}};
  for (auto [stored, read] : divisions) {
    _KV_Vix_Bezier_Sequence record = ramp(4);
    record.segment_beat_division = stored;
    EnvelopeCurve curve;
    ASSERT_TRUE(import_sequence_record(record, curve));
    EXPECT_EQ(curve.beat_snap_division(), read) << stored;
    EXPECT_FLOAT_EQ(curve.curve_point(4).x, 4.0f) << "no rescaling";
  }
}

// One rule for a record: each record below is taken or refused alike by the
// effect (set as its sequence property, restored from its saved form) and by
// the editor reading it back.
TEST(EnvelopeRecord, EachRecordIsTakenOrRefusedAlikeByTheEffectAndTheEditor) {
  using Dorn = _KV_Dorn_Bezier_Sequence;
  struct Case {
    const char* what;
    // A plain function pointer, so the lambdas in the table cannot capture anything.
    void (*change)(Dorn&);
    bool taken;
  };
  // Each change is made to a valid record of three segments with running sums 0.5, 1.5 and 3. A
  // count of 0 is read as 1, so the loop may last only 0.5: it is taken with that duration and
  // refused with 3. Entries past the count are ignored, as E[5] shows, while A[0] counts though
  // the effect never reads it.
  const Case cases[] = {
      {"three straight segments", [](Dorn&) {}, true},
      {"the default sequence", [](Dorn& r) { init_sequence_record(r); }, true},
      {"100 cubic segments, the count 250",
       [](Dorn& r) { build_hundred_segment_curve(r, 0), r.number_of_segments = 250; }, true},
      {"count 0, looping over the first segment",
       [](Dorn& r) { r.number_of_segments = 0, r.sequence_duration = r.running_sum_duration[0]; }, true},
      {"an entry past the count not a number", [](Dorn& r) { r.segment_E[5] = NAN; }, true},
      {"count 0, looping over all three", [](Dorn& r) { r.number_of_segments = 0; }, false},
      {"no duration", [](Dorn& r) { r.sequence_duration = 0.0f; }, false},
      {"duration not a number", [](Dorn& r) { r.sequence_duration = NAN; }, false},
      {"a loop longer than its segments", [](Dorn& r) { r.sequence_duration += 1.0f; }, false},
      {"running sums not rising", [](Dorn& r) { r.running_sum_duration[1] = r.running_sum_duration[0]; }, false},
      {"one_over_C infinite", [](Dorn& r) { r.one_over_C[1] = INFINITY; }, false},
      {"a level not a number", [](Dorn& r) { r.segment_G[1] = NAN; }, false},
      {"a level past a million", [](Dorn& r) { r.segment_H[2] = 2e6f; }, false},
      {"the beat cubic, which the effect does not read, not a number", [](Dorn& r) { r.segment_A[0] = NAN; }, false},
      {"the first segment starting after beat 0", [](Dorn& r) { r.segment_D[0] = 0.25f; }, false},
      {"two segments starting together", [](Dorn& r) { r.segment_D[2] = r.segment_D[1]; }, false},
      {"the beat running backwards along a segment", [](Dorn& r) { r.segment_C[1] = -r.segment_C[1]; }, false},
  };
  const float durations[] = {0.5f, 1.0f, 1.5f}, levels[] = {0.0f, 1.0f, 0.5f, 0.25f};
  for (const Case& c : cases) {
    Dorn record;
    init_sequence_header(record);
    build_linear_sequence(record, durations, levels, 3);
    c.change(record);
    // A new store for each case, so that no record taken earlier can affect the result.
    KV_Sequence_Store<Dorn> effect;
    EXPECT_EQ(effect.set(0, &record, sizeof record), c.taken) << c.what;
    uint8_t saved[sizeof record];
    // The saved form is big-endian, so restoring has to swap the bytes before it can judge the
    // values.
    sequence_record_to_big_endian(record, saved);
    EXPECT_EQ(effect.restore(1, saved, sizeof saved), c.taken) << c.what;
    EnvelopeCurve curve;
    EXPECT_EQ(import_sequence_record(record, curve), c.taken) << c.what;
  }
}

TEST(EnvelopeRecord, ARecordThatIsNoPlayableCurveLeavesTheCurveAsItWas) {
  auto nan = [](_KV_Vix_Bezier_Sequence& r) { r.segment_G[1] = NAN; };
  // Segment 1 starts at beat 1, so a segment 2 starting at 0.5 would lie before it.
  auto backwards = [](_KV_Vix_Bezier_Sequence& r) { r.segment_D[2] = 0.5f; };
  auto late = [](_KV_Vix_Bezier_Sequence& r) { r.segment_D[0] = 0.25f; };
  auto flat = [](_KV_Vix_Bezier_Sequence& r) { r.segment_C[3] = 0.0f; };
  auto huge = [](_KV_Vix_Bezier_Sequence& r) { r.segment_C[3] = 3e38f; };  // 2 c1x would overflow on export
  // The unary plus turns each lambda into a function pointer. Without it the five have five
  // different types, and the braced list would not compile.
  for (auto damage : {+nan, +backwards, +late, +flat, +huge}) {
    _KV_Vix_Bezier_Sequence record = ramp(4);
    damage(record);
    EnvelopeCurve curve;
    EXPECT_FALSE(import_sequence_record(record, curve));
    // Still the fresh curve, two segments ending at beat 2: a refused import must not leave part
    // of the record behind.
    EXPECT_EQ(curve.number_of_segments(), 2u);
    EXPECT_EQ(curve.curve_point(2).x, 2.0);
  }
}

}  // namespace kv_widgets_test
