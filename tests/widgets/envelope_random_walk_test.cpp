// A long seeded walk of user edits: after every step the envelope keeps its
// invariants and exports a record the effects take.
#include "envelope_clipboard.h"
#include "envelope_fixture.h"
#include "envelope_record.h"

#include <sequence_record.h>

#include <random>

namespace kv_widgets_test {

namespace {
// An ASSERT here leaves only this function, not the test. The count is checked first because the
// loop below uses it as an index.
void expectInvariants(const EnvelopeCurve& curve, int step) {
  unsigned n = curve.number_of_segments();
  ASSERT_GE(n, 2u) << "step " << step;
  ASSERT_LE(n, 100u) << "step " << step;
  EXPECT_EQ(curve.curve_point(0).y, curve.curve_point(n).y) << "step " << step;
  for (unsigned i = 0; i < n; ++i) {
    // Recomputed in float with the same constants and order of operations, so that the locks can
    // be compared exactly; doubles would differ in the last bits. A segment from 2 to 4 has its
    // locks at about 2.667 and 3.333.
    float start = static_cast<float>(curve.curve_point(i).x);
    float span = static_cast<float>(curve.curve_point(i + 1).x) - start;
    EXPECT_EQ(curve.lock_control_point(2 * i), start + 0.33333334f * span) << "step " << step;
    EXPECT_EQ(curve.lock_control_point(2 * i + 1), start + 0.6666667f * span) << "step " << step;
    for (unsigned j : {2 * i, 2 * i + 1}) EXPECT_EQ(curve.control_point(j).x, curve.lock_control_point(j));
  }
}

void expectWellFormedExport(const EnvelopeCurve& curve, int step) {
  ASSERT_TRUE(exports_a_well_formed_record(curve)) << "step " << step;
}
}  // namespace

using EnvelopeRandomWalk = EnvelopeFixture;

TEST_F(EnvelopeRandomWalk, EveryEditKeepsTheInvariantsAndAWellFormedExport) {
  const unsigned seed = 20261219;
  std::mt19937 random(seed);
  // Adds the seed to the message of every failure in this scope.
  SCOPED_TRACE("seed " + std::to_string(seed));
  auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(random); };
  auto pick = [&](int count) { return std::uniform_int_distribution<int>(0, count - 1)(random); };
  // Reaches 10 px past each side of the graph, so that drags also ask for beats and amplitudes out
  // of range.
  auto somewhere = [&] {
    NSRect g = editor.layout().graph;
    return NSMakePoint(uniform(g.origin.x - 10, NSMaxX(g) + 10), uniform(g.origin.y - 10, NSMaxY(g) + 10));
  };
  auto onAnItem = [&] {
    // n segments have n + 1 points but 2n handles, hence the two different ranges.
    unsigned n = curve.number_of_segments();
    NSPoint item = pick(2) ? curve.curve_point(static_cast<unsigned>(pick(static_cast<int>(n) + 1)))
                           : curve.control_point(static_cast<unsigned>(pick(static_cast<int>(2 * n))));
    return at(item.x, item.y);
  };
  // Starts as a fresh curve, so a paste drawn before any copy still reads a whole one.
  EnvelopeCurve copy;
  for (int step = 0; step < 4000; ++step) {
    switch (pick(8)) {
      case 0:
      case 1: {
        editor.press(pick(4) ? onAnItem() : somewhere());
        for (int drags = pick(6); drags > 0; --drags) editor.drag_to(somewhere());
        editor.release();
        break;
      }
      case 2:
        curve.add_segment_to_end();
        break;
      case 3:
        curve.remove_last_segment();
        break;
      case 4:
        editor.snap_at(onAnItem());
        break;
      case 5:
        // Gives 1 to 64, that is 0.25 to 16 steps per beat, the range a record keeps on import.
        curve.set_beat_snap_division(static_cast<float>(1 << pick(7)));
        break;
      case 6:
        if (pick(2)) {
          copy = curve;
        } else {
          EXPECT_TRUE(EnvelopeClipboard::read(EnvelopeClipboard::item(copy).get(), curve)) << "step " << step;
        }
        break;
      case 7:
        editor.graph().set_beats(uniform(1, 16));
        break;
    }
    expectInvariants(curve, step);
    expectWellFormedExport(curve, step);
    // Needed because the ASSERTs in the two helpers do not end the walk by themselves.
    if (HasFatalFailure()) return;
  }
}

}  // namespace kv_widgets_test
