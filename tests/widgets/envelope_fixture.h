#pragma once
// An envelope editor of 410 x 126 px: a graph of 400 x 100 px at (5, 21),
// 100 px per beat over 4 beats, amplitudes -0.25 .. 1.5.
#include "envelope_editor.h"
#include "envelope_record.h"

#include <gtest/gtest.h>
#include <initializer_list>
#include <sequence_record.h>

namespace kv_widgets_test {

// The curve exports a record the effects take.
inline bool exports_a_well_formed_record(const EnvelopeCurve& curve) {
  _KV_Vix_Bezier_Sequence record;
  init_sequence_header(record);
  export_sequence_record(curve, record);
  return sequence_record_is_well_formed(record);
}

struct EnvelopeFixture : ::testing::Test {
  EnvelopeEditor editor{NSMakeSize(410, 126)};
  EnvelopeCurve& curve = editor.curve();

  NSPoint at(double beat, double amplitude) const {
    return editor.graph().position_for_beats_and_amplitude(NSMakePoint(beat, amplitude));
  }
  // Sets the end points to the beats given (amplitude 0), n = their count - 1.
  void points(std::initializer_list<float> beats) {
    curve.set_number_of_segments(static_cast<unsigned>(beats.size() - 1));
    unsigned i = 0;
    for (float beat : beats) curve.set_curve_point(i++, beat, 0.0f);
  }
};

}  // namespace kv_widgets_test
