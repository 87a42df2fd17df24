#pragma once
// Where the envelope editor's graph lies and what it shows: the mapping
// between (beat, amplitude) and view pixels, and the hit rectangle of a point.
#include "widget_kit_namespace.h"

#include <Foundation/NSGeometry.h>

namespace KV_WIDGET_NAMESPACE {

class EnvelopeGraph {
 public:
  // The graph frame in view coordinates; 4 beats, amplitudes -0.25 .. 1.5.
  explicit EnvelopeGraph(NSRect frame) : frame_(frame) {}

  NSRect frame() const { return frame_; }
  float beats_per_screen() const { return beats_per_screen_; }
  float beats_min() const { return beats_min_; }
  float amplitude_min() const { return amplitude_min_; }
  float amplitude_max() const { return amplitude_max_; }

  // The beat at the right edge; the left edge is always beat 0.
  void set_beats(double beats);
  // Shows amplitudes -0.25 s .. 1.5 s.
  void set_amplitude_scale(float scale);

  // Both directions compute in double precision and round each result to
  // single precision. A graph without width or height, or showing no beats
  // or no amplitudes, maps everything to its edge instead of dividing by zero.
  NSPoint beats_and_amplitude_for_position(NSPoint position) const;
  NSPoint position_for_beats_and_amplitude(NSPoint value) const;
  // The 5 x 5 pixel square centred on a point, for hit tests and drawing.
  NSRect rect_to_draw_for_point(NSPoint value) const;
  // Clamps a (beat, amplitude) into what the graph shows.
  NSPoint clamped(NSPoint value) const;

 private:
  NSRect frame_;
  float beats_per_screen_ = 4.0f;
  float beats_min_ = 0.0f;
  float amplitude_max_ = 1.5f;
  float amplitude_min_ = -0.25f;
};

}  // namespace KV_WIDGET_NAMESPACE
