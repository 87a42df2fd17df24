// The envelope's editing rules: locks, limits, snapping, rescaling and drags.
#include "envelope_fixture.h"

namespace kv_widgets_test {

TEST(EnvelopeCurve, AFreshCurveRescaledToEighthsEndsAtBeats024WithLockedHandles) {
  EnvelopeCurve curve;
  EXPECT_EQ(curve.number_of_segments(), 2u);
  EXPECT_FLOAT_EQ(curve.beat_snap_division(), 4.0f);
  ASSERT_TRUE(curve.set_beat_snap_division(8.0f));  // "1/8": 4.0 -> 2.0, ratio 2
  EXPECT_FLOAT_EQ(curve.beat_snap_division(), 2.0f);
  const double beats[] = {0, 2, 4};
  for (unsigned i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(curve.curve_point(i).x, beats[i]) << i;
  // The handles sit at one and two thirds of their segment: 2/3 and 4/3 in the first, 2 + 2/3 and
  // 2 + 4/3 in the second.
  const double handles[] = {2.0 / 3, 4.0 / 3, 8.0 / 3, 10.0 / 3};
  for (unsigned j = 0; j < 4; ++j) {
    EXPECT_FLOAT_EQ(curve.control_point(j).x, handles[j]) << j;
    EXPECT_EQ(curve.control_point(j).x, curve.lock_control_point(j)) << j;
  }
}

// A rescaling keeps each point on its grid step. From 8 to 16 the division goes from 2 to 4 steps
// per beat, so the end at beat 4, step 8, moves to beat 2, which is step 8 again.
TEST(EnvelopeCurve, DivisionChangesRescaleTheCurveAndRefuseNonsense) {
  struct Case {
    float from, to, factor;
  };
  for (Case c : {Case{8, 4, 2.0f}, Case{8, 16, 0.5f}, Case{1, 64, 1.0f / 64}}) {
    EnvelopeCurve curve;
    curve.set_beat_snap_division(c.from);
    // Read only after the first change, because that one rescales too: from 8 the end is already
    // at beat 4, from 1 at beat 32.
    NSPoint before = curve.curve_point(2);
    ASSERT_TRUE(curve.set_beat_snap_division(c.to));
    EXPECT_FLOAT_EQ(curve.curve_point(2).x, before.x * c.factor) << c.from << " to " << c.to;
    EXPECT_FLOAT_EQ(curve.control_point(3).x, curve.lock_control_point(3));
  }
  EnvelopeCurve curve;
  // The checks after the loop show that a refused value leaves both the division and the beats
  // untouched.
  for (float bad : {0.0f, -2.0f, NAN, INFINITY}) EXPECT_FALSE(curve.set_beat_snap_division(bad)) << bad;
  EXPECT_FLOAT_EQ(curve.beat_snap_division(), 4.0f);
  EXPECT_FLOAT_EQ(curve.curve_point(2).x, 2.0f);
}

TEST(EnvelopeCurve, SnappingGoesToTheNearestGridBeatTiesToEvenUnlessANeighbourIsTooClose) {
  struct Case {
    // Worked through at 2 steps per beat: 2.26 is step 4.52 and goes to 5, beat 2.5; 2.25 is step
    // 4.5, a tie, and goes to the even 4, beat 2. With the next point at 2.5005, beat 2.5 would be
    // too close, and 0.2 would land on point 0, so both stay where they are.
    float beat, next, snapped;
  };
  // Division 2.0 (two steps per beat); the point is point 1 of 0, beat, next.
  for (Case c : {Case{2.26f, 3.0f, 2.5f}, Case{2.25f, 3.0f, 2.0f}, Case{2.74f, 3.0f, 2.5f}, Case{2.26f, 2.5005f, 2.26f},
                 Case{0.2f, 3.0f, 0.2f}}) {
    EnvelopeCurve curve;
    // Takes steps per beat as they are, unlike set_beat_snap_division, whose argument is four
    // times as large.
    curve.store_beat_snap_division(2.0f);
    // Point 2 goes first: it starts at beat 2, and point 1 at 2.26 would otherwise lie past it for
    // a moment.
    curve.set_curve_point(2, c.next, 0.0f);
    curve.set_curve_point(1, c.beat, 0.5f);
    curve.snap_point(1);
    EXPECT_FLOAT_EQ(curve.curve_point(1).x, c.snapped) << c.beat << " beside " << c.next;
    EXPECT_FLOAT_EQ(curve.curve_point(1).y, 0.5f);
  }
  EnvelopeCurve curve;
  curve.set_curve_point(0, 0.0f, 0.3f);
  EXPECT_FALSE(curve.snap_point(0));  // point 0 never moves in time
}

TEST(EnvelopeCurve, SegmentsAreAddedAtTheEndUpTo100AndRemovedDownTo2) {
  EnvelopeCurve curve;
  // The amplitude of point 0 is also that of the last point, so the point added next has to take
  // over 0.75.
  curve.set_curve_point(0, 0.0f, 0.75f);
  ASSERT_TRUE(curve.add_segment_to_end());  // one step of 1/4 beat
  EXPECT_EQ(curve.number_of_segments(), 3u);
  EXPECT_FLOAT_EQ(curve.curve_point(3).x, 2.25f);
  EXPECT_FLOAT_EQ(curve.curve_point(3).y, 0.75f);
  // Handles 2i and 2i + 1 belong to segment i, so 4 and 5 are those of the new one, which runs
  // from 2 to 2.25.
  EXPECT_FLOAT_EQ(curve.control_point(4).x, 2.0f + 0.33333334f * 0.25f);
  EXPECT_EQ(curve.control_point(5).y, 0.0);
  // Ends only because adding returns false at the limit; the removal loop below relies on the same
  // at 2.
  while (curve.add_segment_to_end()) {
  }
  EXPECT_EQ(curve.number_of_segments(), 100u);
  while (curve.remove_last_segment()) {
  }
  EXPECT_EQ(curve.number_of_segments(), 2u);
  EXPECT_FLOAT_EQ(curve.curve_point(2).y, 0.75f);
  // The setter clamps where adding and removing refuse.
  curve.set_number_of_segments(500);
  EXPECT_EQ(curve.number_of_segments(), 100u);
  curve.set_number_of_segments(0);
  EXPECT_EQ(curve.number_of_segments(), 2u);
}

TEST(EnvelopeGraph, MapsBothWaysScalesAmplitudesAndNeverDividesByZero) {
  EnvelopeGraph graph(NSMakeRect(5, 21, 400, 100));
  // Beat 2 lies at 5 + 2 * 100 = 205, and the lowest amplitude on the graph's bottom edge. The
  // square for a point is 5 px wide and centred on it: 105 - 2.5 = 102.5.
  EXPECT_EQ(graph.position_for_beats_and_amplitude(NSMakePoint(2, -0.25)), NSMakePoint(205, 21));
  EXPECT_EQ(graph.beats_and_amplitude_for_position(NSMakePoint(405, 121)), NSMakePoint(4, 1.5));
  EXPECT_EQ(graph.rect_to_draw_for_point(NSMakePoint(1, -0.25)), NSMakeRect(102.5, 18.5, 5, 5));
  graph.set_amplitude_scale(2.0f);
  EXPECT_FLOAT_EQ(graph.amplitude_min(), -0.5f);
  EXPECT_FLOAT_EQ(graph.amplitude_max(), 3.0f);

  EnvelopeGraph flat(NSMakeRect(5, 21, 0, -6));  // a view 10 wide and 15 high
  // Beats, scale and both sizes act as divisors in one direction or the other. The test asks only
  // for finite results, not for particular ones.
  flat.set_beats(0);
  flat.set_amplitude_scale(0);
  NSPoint value = flat.beats_and_amplitude_for_position(NSMakePoint(50, 50));
  NSPoint position = flat.position_for_beats_and_amplitude(NSMakePoint(1, 1));
  for (double v : {value.x, value.y, position.x, position.y}) EXPECT_TRUE(std::isfinite(v));
}

using EnvelopeDrags = EnvelopeFixture;

// Point 2 moves between neighbours at 1 and 2. A drag to 1.0005 or 1.9995 comes within 0.001 and
// is refused, one to 3.5 is refused and not clamped, and a refusal drops the amplitude of that
// drag as well.
TEST_F(EnvelopeDrags, AnInteriorPointStaysMoreThanAThousandthOfABeatFromItsNeighbours) {
  struct Case {
    double beat;
    bool moves;
  };
  for (Case c : {Case{1.0005, false}, Case{1.0015, true}, Case{1.5, true}, Case{1.9985, true}, Case{1.9995, false},
                 Case{3.5, false}}) {
    points({0, 1, 1.5f, 2});
    editor.press(at(1.5, 0));
    unsigned accepted = editor.drag_to(at(c.beat, 0.5));
    editor.release();
    EXPECT_EQ(accepted, c.moves ? 1u : 0u) << c.beat;
    EXPECT_FLOAT_EQ(curve.curve_point(2).x, c.moves ? c.beat : 1.5) << c.beat;
    EXPECT_FLOAT_EQ(curve.curve_point(2).y, c.moves ? 0.5 : 0.0) << c.beat;
  }
}

TEST_F(EnvelopeDrags, TheEndsMoveOnlyTheLoopsAmplitudeAtTheStartAndHandlesOnlyUpAndDown) {
  // Point 0 ignores the drag's beat of 0.5 but takes its amplitude, which the last point then
  // shares. The second drag shows the same link from the other end.
  editor.press(at(0, 0));
  EXPECT_EQ(editor.drag_to(at(0.5, 1.0)), 1u);
  editor.release();
  EXPECT_EQ(curve.curve_point(0), NSMakePoint(0, 1.0));
  EXPECT_FLOAT_EQ(curve.curve_point(2).y, 1.0f);

  editor.press(at(2, 1.0));
  EXPECT_EQ(editor.drag_to(at(3.5, 0.25)), 1u);  // the last point is bounded only by the screen
  editor.release();
  EXPECT_FLOAT_EQ(curve.curve_point(2).x, 3.5f);
  EXPECT_FLOAT_EQ(curve.curve_point(0).y, 0.25f);
  EXPECT_FLOAT_EQ(curve.control_point(3).x, 1.0f + 0.6666667f * 2.5f);  // the handle followed its segment

  NSPoint handle = curve.control_point(1);
  editor.press(at(handle.x, handle.y));
  EXPECT_EQ(editor.drag_to(at(3.9, 1.4)), 1u);
  editor.release();
  EXPECT_EQ(curve.control_point(1).x, handle.x);
  EXPECT_FLOAT_EQ(curve.control_point(1).y, 1.4f);
  editor.press(at(1, 0));
  editor.drag_to(at(1.5, 2.0));  // above the graph: clamped to its top
  EXPECT_FLOAT_EQ(curve.curve_point(1).y, 1.5f);
  EXPECT_FLOAT_EQ(curve.control_point(1).x, 0.6666667f * 1.5f);
}

TEST_F(EnvelopeDrags, APressTakesEveryItemUnderItAndAReleaseLetsGoOfAllEvenBeyondTheCount) {
  editor.graph().set_beats(100);  // 4 px per beat: the first items overlap
  // With squares of 5 px, x = 6 falls on point 0 (centre 5) and on handles 0 and 1 (about 6.3 and
  // 7.7), but not on point 1 at 9, whose square starts at 6.5.
  EXPECT_EQ(editor.press(NSMakePoint(6, at(0, 0).y)), EnvelopeEditor::Button::None);
  EXPECT_TRUE(editor.moving_curve_point(0));
  EXPECT_TRUE(editor.moving_control_point(0));
  EXPECT_TRUE(editor.moving_control_point(1));
  EXPECT_FALSE(editor.moving_curve_point(1));
  EXPECT_EQ(editor.drag_to(NSMakePoint(6, at(0, 1.0).y)), 3u);
  editor.release();

  editor.graph().set_beats(4);
  curve.add_segment_to_end();
  // Removing the segment leaves the taken point 3 past the count. If the release cleared only the
  // points in use, adding a segment would bring it back still taken, and the drag would move it.
  editor.press(at(curve.curve_point(3).x, 1.0));  // the last point, now 3
  curve.remove_last_segment();
  editor.release();
  curve.add_segment_to_end();
  EXPECT_EQ(editor.drag_to(at(3, 0.5)), 0u);  // nothing is still taken
}

TEST_F(EnvelopeDrags, ButtonsAreHitInTheControlStrip) {
  const std::pair<NSPoint, EnvelopeEditor::Button> presses[] = {
      {NSMakePoint(8, 5), EnvelopeEditor::Button::Add},     {NSMakePoint(59, 15), EnvelopeEditor::Button::Delete},
      {NSMakePoint(350, 10), EnvelopeEditor::Button::Copy}, {NSMakePoint(379, 10), EnvelopeEditor::Button::Paste},
      {NSMakePoint(374, 10), EnvelopeEditor::Button::None},  // between copy and paste
  };
  for (const auto& [where, button] : presses) EXPECT_EQ(editor.press(where), button) << where.x;
}

TEST_F(EnvelopeDrags, DoubleClicksSnapThePointsUnderThem) {
  curve.store_beat_snap_division(2.0f);
  points({0, 1.26f, 2});
  // Beat 1.26 is step 2.52 and goes to 3, beat 1.5. Point 0 lies under the second double click but
  // does not move.
  editor.snap_at(at(1.26, 0));
  EXPECT_FLOAT_EQ(curve.curve_point(1).x, 1.5f);
  editor.snap_at(at(0, 0));
  EXPECT_EQ(curve.curve_point(0).x, 0.0);
}

}  // namespace kv_widgets_test
