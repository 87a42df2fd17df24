/*
 * Turns mouse locations into edits of the curve it holds. A press marks the items under the mouse,
 * each drag event moves the marked ones, and a release clears the marks. A press only adds marks,
 * so without a release in between, earlier items would move along with the new ones.
 */
#include "envelope_editor.h"

namespace KV_WIDGET_NAMESPACE {

EnvelopeLayout::EnvelopeLayout(NSSize size)
    : control_area(NSMakeRect(2, 2, size.width - 4, 16)),
      graph(NSMakeRect(5, 21, size.width - 10, size.height - 26)),
      add_button(NSMakeRect(7, 4, 24, 12)),
      delete_button(NSMakeRect(36, 4, 24, 12)),
      copy_button(NSMakeRect(size.width - 60, 4, 24, 12)),
      paste_button(NSMakeRect(size.width - 31, 4, 24, 12)) {}

EnvelopeEditor::Button EnvelopeEditor::press(NSPoint location) {
  unsigned n = curve_.number_of_segments();
  for (unsigned i = 0; i <= n; ++i)
    if (hit(curve_.curve_point(i), location)) moving_points_[i] = true;
  for (unsigned j = 0; j < 2 * n; ++j)
    if (hit(curve_.control_point(j), location)) moving_handles_[j] = true;
  if (NSPointInRect(location, layout_.add_button)) return Button::Add;
  if (NSPointInRect(location, layout_.delete_button)) return Button::Delete;
  if (NSPointInRect(location, layout_.copy_button)) return Button::Copy;
  if (NSPointInRect(location, layout_.paste_button)) return Button::Paste;
  return Button::None;
}

void EnvelopeEditor::snap_at(NSPoint location) {
  for (unsigned i = 0; i <= curve_.number_of_segments(); ++i)
    if (hit(curve_.curve_point(i), location)) curve_.snap_point(i);
}

unsigned EnvelopeEditor::drag_to(NSPoint location) {
  // Clamping keeps a drag outside the graph at its edge, and all marked items aim for this one
  // value.
  NSPoint value = graph_.clamped(graph_.beats_and_amplitude_for_position(location));
  float beat = static_cast<float>(value.x), amplitude = static_cast<float>(value.y);
  float lo = beat - EnvelopeCurve::kNeighbourGap, hi = beat + EnvelopeCurve::kNeighbourGap;
  unsigned n = curve_.number_of_segments();
  unsigned accepted = 0;
  // Neighbours are read as they stand now: of two neighbours dragged together
  // the left one moves first.
  if (moving_points_[0]) {
    // The beat stays pinned at 0, and the amplitude also reaches the last point through
    // set_curve_point.
    curve_.set_curve_point(0, 0.0f, amplitude);
    ++accepted;
  }
  // With neighbours at beats 1 and 3, a drag to 1.0005 is refused and the point stays where it
  // was; a later event may still move it.
  for (unsigned i = 1; i < n; ++i)
    if (moving_points_[i] && lo > curve_.curve_point(i - 1).x && hi < curve_.curve_point(i + 1).x) {
      curve_.set_curve_point(i, beat, amplitude);
      ++accepted;
    }
  // No right neighbour limits the last point, so only the graph's edge stops it from lengthening
  // the loop.
  if (moving_points_[n] && lo > curve_.curve_point(n - 1).x) {
    curve_.set_curve_point(n, beat, amplitude);
    ++accepted;
  }
  for (unsigned j = 0; j < 2 * n; ++j)
    if (moving_handles_[j]) {
      curve_.set_control_point(j, beat, amplitude);
      ++accepted;
    }
  return accepted;
}

void EnvelopeEditor::release() {
  moving_points_.fill(false);
  moving_handles_.fill(false);
}

}  // namespace KV_WIDGET_NAMESPACE
