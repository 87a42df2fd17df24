#pragma once
// An envelope editor of 410 x 126 px: a graph of 400 x 100 px at (5, 21),
// 100 px per beat over 4 beats, amplitudes -0.25 .. 1.5.
#include "envelope_editor.h"

#include <gtest/gtest.h>
#include <initializer_list>

namespace kv_widgets_test {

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
