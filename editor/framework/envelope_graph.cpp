#include "envelope_graph.h"

#include <algorithm>

namespace KV_WIDGET_NAMESPACE {

namespace {
constexpr double kHitSize = 5.0;

// lo + (hi - lo) / extent * offset; lo where the extent is empty.
float along(double lo, double hi, double extent, double offset) {
  return extent > 0 ? static_cast<float>(lo + (hi - lo) / extent * offset) : static_cast<float>(lo);
}

// extent / (hi - lo) * (value - lo) + origin; the origin where the range is empty.
float across(double lo, double hi, double extent, double origin, double value) {
  return hi != lo ? static_cast<float>(extent / (hi - lo) * (value - lo) + origin) : static_cast<float>(origin);
}
}  // namespace

void EnvelopeGraph::set_beats(double beats) {
  beats_per_screen_ = static_cast<float>(beats);
  beats_min_ = 0.0f;
}

void EnvelopeGraph::set_amplitude_scale(float scale) {
  amplitude_min_ = -0.25f * scale;
  amplitude_max_ = 1.5f * scale;
}

NSPoint EnvelopeGraph::beats_and_amplitude_for_position(NSPoint p) const {
  return NSMakePoint(along(beats_min_, beats_per_screen_, frame_.size.width, p.x - frame_.origin.x),
                     along(amplitude_min_, amplitude_max_, frame_.size.height, p.y - frame_.origin.y));
}

NSPoint EnvelopeGraph::position_for_beats_and_amplitude(NSPoint v) const {
  return NSMakePoint(across(beats_min_, beats_per_screen_, frame_.size.width, frame_.origin.x, v.x),
                     across(amplitude_min_, amplitude_max_, frame_.size.height, frame_.origin.y, v.y));
}

NSRect EnvelopeGraph::rect_to_draw_for_point(NSPoint v) const {
  NSPoint p = position_for_beats_and_amplitude(v);
  return NSMakeRect(p.x - kHitSize / 2, p.y - kHitSize / 2, kHitSize, kHitSize);
}

NSPoint EnvelopeGraph::clamped(NSPoint v) const {
  // Written as max-then-min so that a reversed range (a negative scale) still gives a value.
  return NSMakePoint(std::min<double>(std::max<double>(v.x, beats_min_), beats_per_screen_),
                     std::min<double>(std::max<double>(v.y, amplitude_min_), amplitude_max_));
}

}  // namespace KV_WIDGET_NAMESPACE
