// The envelope to and from the 4420-byte record.
#include "envelope_record.h"

#include <sequence_record.h>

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

_KV_Vix_Bezier_Sequence blank() {
  _KV_Vix_Bezier_Sequence record;
  std::memset(&record, 0, sizeof record);
  return record;
}

// A record of n one-beat segments rising by 0.1 each, division 2.
_KV_Vix_Bezier_Sequence ramp(unsigned n) {
  // All slots are filled whatever n is, so that a count of 150, clamped to 100 on import, still
  // finds valid segments. Within segment i the time is C * t + D and the level G * t + H, with the
  // higher terms left at zero: segment 2 runs from beat 2 to 3 and from level 0.2 to 0.3.
  _KV_Vix_Bezier_Sequence record = blank();
  record.number_of_segments = n;
  for (unsigned i = 0; i < kMaxSegments; ++i) {
    record.segment_C[i] = 1.0f;
    record.segment_D[i] = static_cast<float>(i);
    record.segment_G[i] = 0.1f;
    record.segment_H[i] = 0.1f * static_cast<float>(i);
  }
  record.segment_beat_division = 2.0f;
  return record;
}
}  // namespace

TEST(EnvelopeRecord, TheDefaultCurveExportsTwoTwoBeatSegments) {
  _KV_Vix_Bezier_Sequence record = blank();
  // An export adds one to the value already in the record and does not start afresh, so a start
  // other than 0 is needed to see it.
  record.needs_update = 41;
  export_sequence_record(setUpCurve(), record);
  EXPECT_EQ(record.needs_update, 42);
  EXPECT_EQ(record.number_of_segments, 2u);
  for (unsigned i = 0; i < 2; ++i) {
    EXPECT_FLOAT_EQ(record.segment_D[i], 2.0f * static_cast<float>(i));
    // C is three times the distance from the start point to the first handle: 3 * 2/3 = 2. With
    // handles at the thirds, time runs evenly along the segment, so A and B vanish except for
    // rounding, which is why they get a tolerance.
    EXPECT_FLOAT_EQ(record.segment_C[i], 2.0f);
    EXPECT_NEAR(record.segment_A[i], 0.0f, 1e-6f);
    EXPECT_NEAR(record.segment_B[i], 0.0f, 1e-6f);
    for (const float* level : {record.segment_E, record.segment_F, record.segment_G, record.segment_H})
      EXPECT_EQ(level[i], 0.0f);
    EXPECT_FLOAT_EQ(record.running_sum_duration[i], 2.0f * static_cast<float>(i + 1));
    EXPECT_FLOAT_EQ(record.one_over_C[i], 0.5f);
  }
  EXPECT_FLOAT_EQ(record.sequence_duration, 4.0f);
  // Slots past the count are not left at zero: their duration and C are 1.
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
  // Set last, and it also gives the final point the amplitude 0.4, since the two ends share one
  // value.
  curve.set_curve_point(0, 0, 0.4f);
  _KV_Vix_Bezier_Sequence record = blank();
  export_sequence_record(curve, record);
  EnvelopeCurve read;
  ASSERT_TRUE(import_sequence_record(record, read));
  ASSERT_EQ(read.number_of_segments(), 3u);
  for (unsigned i = 0; i <= 3; ++i) {
    // The points are rebuilt from float coefficients, so they match only within rounding. The
    // handles' beats are compared exactly further down, because they are taken from the lock
    // positions.
    EXPECT_NEAR(read.curve_point(i).x, curve.curve_point(i).x, 1e-6) << i;
    EXPECT_NEAR(read.curve_point(i).y, curve.curve_point(i).y, 1e-6) << i;
  }
  for (unsigned j = 0; j < 6; ++j) {
    EXPECT_NEAR(read.control_point(j).y, curve.control_point(j).y, 1e-6) << j;
    EXPECT_EQ(read.control_point(j).x, read.lock_control_point(j)) << j;
  }
  EXPECT_EQ(read.beat_snap_division(), 2.0f);
}

TEST(EnvelopeRecord, SegmentCountsAreClampedWithoutAZeroWidthSegment) {
  struct Case {
    unsigned count, shown;
    float end;
  };
  // Counts of 1 and 0 both show two segments that still end at beat 1: the one segment is split,
  // not followed by an empty one.
  for (Case c : {Case{150, 100, 100.0f}, Case{5, 5, 5.0f}, Case{1, 2, 1.0f}, Case{0, 2, 1.0f}}) {
    EnvelopeCurve curve;
    ASSERT_TRUE(import_sequence_record(ramp(c.count), curve)) << c.count;
    EXPECT_EQ(curve.number_of_segments(), c.shown) << c.count;
    EXPECT_FLOAT_EQ(curve.curve_point(c.shown).x, c.end) << c.count;
    _KV_Vix_Bezier_Sequence record = blank();
    // Exporting again shows that the split left no segment of zero length, for which one_over_C
    // would be infinite.
    export_sequence_record(curve, record);
    for (unsigned i = 0; i < record.number_of_segments; ++i) {
      EXPECT_GT(record.segment_C[i], 0.0f) << c.count << " segment " << i;
      EXPECT_TRUE(std::isfinite(record.one_over_C[i])) << c.count << " segment " << i;
    }
  }
  // One segment split at t = 1/2: the middle of the one-beat ramp.
  EnvelopeCurve curve;
  ASSERT_TRUE(import_sequence_record(ramp(1), curve));
  // Halfway along the first ramp segment, time is 0.5 * 1 and level 0.5 * 0.1.
  EXPECT_FLOAT_EQ(curve.curve_point(1).x, 0.5f);
  EXPECT_FLOAT_EQ(curve.curve_point(1).y, 0.05f);
}

TEST(EnvelopeRecord, DivisionsOutsideAQuarterToSixteenBecomeOne) {
  // Both limits are included, and values between them need not be powers of two, as 3 shows. Those
  // outside, and NaN, become 1 instead of moving to the nearer limit.
  const std::pair<float, float> divisions[] = {{3.0f, 3.0f}, {0.25f, 0.25f}, {16.0f, 16.0f},
                                               {0.2f, 1.0f}, {20.0f, 1.0f},  {NAN, 1.0f}};
  for (auto [stored, read] : divisions) {
    _KV_Vix_Bezier_Sequence record = ramp(4);
    record.segment_beat_division = stored;
    EnvelopeCurve curve;
    ASSERT_TRUE(import_sequence_record(record, curve));
    EXPECT_EQ(curve.beat_snap_division(), read) << stored;
    // Set through set_beat_snap_division, a new division would stretch the beats; on import the
    // four one-beat segments must still end at 4.
    EXPECT_FLOAT_EQ(curve.curve_point(4).x, 4.0f) << "no rescaling";
  }
}

TEST(EnvelopeRecord, ARecordThatIsNoPlayableCurveLeavesTheCurveAsItWas) {
  auto nan = [](_KV_Vix_Bezier_Sequence& r) { r.segment_G[1] = NAN; };
  // Segment 2 would start at 0.5, before segment 1, which starts at 1.
  auto backwards = [](_KV_Vix_Bezier_Sequence& r) { r.segment_D[2] = 0.5f; };
  // The curve has to begin at beat 0.
  auto late = [](_KV_Vix_Bezier_Sequence& r) { r.segment_D[0] = 0.25f; };
  auto flat = [](_KV_Vix_Bezier_Sequence& r) { r.segment_C[3] = 0.0f; };
  auto huge = [](_KV_Vix_Bezier_Sequence& r) { r.segment_C[3] = 3e38f; };  // 2 c1x would overflow on export
  // The unary plus turns each captureless lambda into a plain function pointer. Without it every
  // lambda has its own type and the braced list could not be deduced.
  for (auto damage : {+nan, +backwards, +late, +flat, +huge}) {
    // An undamaged ramp(4) imports, as the division test shows, so each refusal is due to the one
    // value changed.
    _KV_Vix_Bezier_Sequence record = ramp(4);
    damage(record);
    EnvelopeCurve curve;
    EXPECT_FALSE(import_sequence_record(record, curve));
    // Two segments ending at beat 2 are the fresh curve, so nothing of the four-segment record was
    // taken over before the refusal.
    EXPECT_EQ(curve.number_of_segments(), 2u);
    EXPECT_EQ(curve.curve_point(2).x, 2.0);
  }
}

}  // namespace kv_widgets_test
