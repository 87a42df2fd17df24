/*
 * Holds the user's curve in editor_ and shows it through a set of cached Bezier paths. Mouse
 * events and setters change the curve, graph scale or flags first; draw_graph, draw_beats and
 * draw_borders then rebuild the paths from that state, and drawRect only strokes what they left. A
 * change to the curve therefore stays invisible until its path is rebuilt and a redisplay is
 * requested. User edits also fire the update callback, whose receiver reads the curve back from
 * the view.
 */
#include "KV_ExtendedEnvelopeView.h"

#include "envelope_clipboard.h"

#include <AppKit/NSAffineTransform.h>
#include <AppKit/NSFont.h>
#include <AppKit/NSGraphicsContext.h>
#include <AppKit/NSParagraphStyle.h>
#include <AppKit/NSWindow.h>
#include <Foundation/NSString.h>
#include <cmath>

namespace KV_WIDGET_NAMESPACE {

namespace {
constexpr double kLabelFontSize = 9;
constexpr double kSignReach = 3;      // half the length of the plus and minus strokes
constexpr double kRepeatMargin = 25;  // copies start until this far past the graph's right edge
constexpr int kMaxRepeats = 100;

// Builds a new dictionary on each call, so a colour change replaces the whole set of attributes.
// The default paragraph style is shared and immutable, hence the mutable copy before centring.
std::shared_ptr<NSMutableDictionary> labelAttributes(std::shared_ptr<NSColor> color) {
  auto style = NSParagraphStyle::defaultParagraphStyle()->mutableCopy();
  style->setAlignment(NSCenterTextAlignment);
  auto attributes = std::make_shared<NSMutableDictionary>();
  attributes->setObject(style, NSParagraphStyleAttributeName);
  attributes->setObject(NSFont::labelFontOfSize(kLabelFontSize), NSFontAttributeName);
  attributes->setObject(std::move(color), NSForegroundColorAttributeName);
  return attributes;
}

std::shared_ptr<NSBezierPath> pathOfWidth(double width) {
  auto path = NSBezierPath::bezierPath();
  path->setLineWidth(width);
  return path;
}
}  // namespace

// Gives each colour a value, because drawRect dereferences them without a test.
// set_body_line_color also replaces the white label attributes built in the initializer list.
// set_beats comes last and builds the grid and the curve; the borders are built only once the view
// enters a window.
KV_ExtendedEnvelopeView::KV_ExtendedEnvelopeView(NSRect frame)
    : NSView(frame), editor_(frame.size), title_string_attributes_(labelAttributes(NSColor::whiteColor())) {
  setPostsFrameChangedNotifications(true);
  curve_color_ = NSColor::blueColor();
  points_color_ = NSColor::redColor();
  control_points_color_ = NSColor::yellowColor();
  beats_line_color_ = NSColor::colorWithDeviceWhite(1.0, 0.6);
  set_body_line_color(NSColor::blueColor());
  editor_.curve().set_number_of_segments(2);
  set_beats(4.0);
}

void KV_ExtendedEnvelopeView::set_curve_point(int i, float beat, float amplitude) {
  // The bound is the array size, not the current number of segments. The sign is tested first, so
  // a negative index is never cast to unsigned.
  if (i >= 0 && static_cast<unsigned>(i) < EnvelopeCurve::kPoints)
    editor_.curve().set_curve_point(static_cast<unsigned>(i), beat, amplitude);
}

void KV_ExtendedEnvelopeView::set_control_point(int j, float beat, float amplitude) {
  if (j >= 0 && static_cast<unsigned>(j) < EnvelopeCurve::kHandles)
    editor_.curve().set_control_point(static_cast<unsigned>(j), beat, amplitude);
}

void KV_ExtendedEnvelopeView::set_number_of_segments(unsigned n) {
  editor_.curve().set_number_of_segments(n);
  draw_graph();
  setNeedsDisplay(true);
}

// The beat scale positions both the grid lines and the curve, so both are rebuilt; the borders do
// not depend on it.
void KV_ExtendedEnvelopeView::set_beats(double beats) {
  editor_.graph().set_beats(beats);
  draw_beats();
  draw_graph();
  setNeedsDisplay(true);
}

void KV_ExtendedEnvelopeView::set_amplitude_scale(float scale) {
  editor_.graph().set_amplitude_scale(scale);
  update_all_drawing();
}

void KV_ExtendedEnvelopeView::set_beat_snap_division(float v) {
  // A refused value ends here, with neither a callback nor a redraw.
  if (!editor_.curve().set_beat_snap_division(v)) return;
  send_update_signal();
  draw_beats();
  draw_graph();
  setNeedsDisplay(true);
}

void KV_ExtendedEnvelopeView::snap_point(int i) {
  // Changes the curve only: the caller rebuilds the paths and sends the update.
  if (i >= 0) editor_.curve().snap_point(static_cast<unsigned>(i));
}

void KV_ExtendedEnvelopeView::add_segment_to_end() {
  // Sends no update itself; press_button does that for the user's clicks.
  if (editor_.curve().add_segment_to_end()) update_all_drawing();
}

void KV_ExtendedEnvelopeView::remove_last_segment() {
  if (editor_.curve().remove_last_segment()) update_all_drawing();
}

void KV_ExtendedEnvelopeView::set_color_curve(std::shared_ptr<NSColor> color) {
  // A null colour keeps the old one, since drawRect needs a valid pointer. No redisplay is
  // requested here.
  if (color) curve_color_ = std::move(color);
}

void KV_ExtendedEnvelopeView::set_color_beats(std::shared_ptr<NSColor> color) {
  if (color) beats_line_color_ = std::move(color);
}

void KV_ExtendedEnvelopeView::set_color_points(std::shared_ptr<NSColor> points,
                                               std::shared_ptr<NSColor> control_points) {
  if (points) points_color_ = std::move(points);
  if (control_points) control_points_color_ = std::move(control_points);
}

void KV_ExtendedEnvelopeView::set_body_line_color(std::shared_ptr<NSColor> color) {
  if (!color) return;
  // The member takes its copy before the pointer is moved into the label attributes; the other
  // order would store null.
  body_line_color_ = color;
  title_string_attributes_ = labelAttributes(std::move(color));
}

// Rebuilds the curve, its points and its handles from scratch. With n segments there are n + 1 end
// points and 2n handles, segment i using handles 2i and 2i + 1: for n = 2, points 0 to 2 and
// handles 0 to 3.
void KV_ExtendedEnvelopeView::draw_graph() {
  const EnvelopeCurve& curve = editor_.curve();
  const EnvelopeGraph& graph = editor_.graph();
  unsigned n = curve.number_of_segments();
  auto at = [&](NSPoint value) { return graph.position_for_beats_and_amplitude(value); };
  curve_path_ = pathOfWidth(2.5);
  control_curve_path_ = pathOfWidth(0.5);
  points_path_ = pathOfWidth(2.0);
  control_points_path_ = pathOfWidth(2.0);
  for (unsigned i = 0; i <= n; ++i)
    points_path_->appendBezierPathWithOvalInRect(graph.rect_to_draw_for_point(curve.curve_point(i)));
  for (unsigned j = 0; j < 2 * n; ++j)
    control_points_path_->appendBezierPathWithOvalInRect(graph.rect_to_draw_for_point(curve.control_point(j)));
  curve_path_->moveToPoint(at(curve.curve_point(0)));
  control_curve_path_->moveToPoint(at(curve.curve_point(0)));
  for (unsigned i = 0; i < n; ++i) {
    NSPoint first = at(curve.control_point(2 * i)), second = at(curve.control_point(2 * i + 1)),
            end = at(curve.curve_point(i + 1));
    // The end point comes first in this call, then the two handles. The thin control path visits
    // the same places in drawing order: first handle, second handle, end point.
    curve_path_->curveToPoint(end, first, second);
    control_curve_path_->lineToPoint(first);
    control_curve_path_->lineToPoint(second);
    control_curve_path_->lineToPoint(end);
  }
  // The sequence loops: copies of the flattened curve follow it, one period
  // apart, across the whole graph.
  float period = static_cast<float>(at(curve.curve_point(n)).x) - static_cast<float>(at(curve.curve_point(0)).x);
  // A curve of zero or negative width has no period to repeat by, so it is drawn once.
  if (period > 0) {
    // Taken before anything is appended, so the copy holds exactly one period.
    auto copy = curve_path_->bezierPathByFlatteningPath();
    auto shift = NSAffineTransform::transform();
    shift->translateXBy(period, 0);
    double limit = graph.frame().size.width + kRepeatMargin;
    // The copy moves one more period on each pass, so pass k lies k periods to the right. With a
    // graph 400 wide and a period of 100 the limit is 425: copies at 100, 200, 300 and 400 are
    // added, and 500 stops the loop. kMaxRepeats bounds the work when the period is very small.
    for (int k = 1; k <= kMaxRepeats && k * period < limit; ++k) {
      copy->transformUsingAffineTransform(*shift);
      curve_path_->appendBezierPath(*copy);
    }
  }
}

void KV_ExtendedEnvelopeView::draw_beats() {
  const EnvelopeGraph& graph = editor_.graph();
  NSRect g = graph.frame();
  beats_divisions_path_ = pathOfWidth(0.5);
  // Snap steps across the graph: 8 beats at division 2 make 16 steps, which in a graph 400 wide
  // puts a line every 25 units.
  double steps = static_cast<double>(graph.beats_per_screen()) * editor_.curve().beat_snap_division();
  // Keeps the division by steps below valid and the conversion of the line count to int in range.
  if (steps > 0 && std::isfinite(steps)) {
    // More lines than the graph has pixels could not be told apart.
    double lines = std::min(std::floor(steps), std::max(g.size.width, 0.0));
    double spacing = g.size.width / steps;
    for (int k = 1; k <= static_cast<int>(lines); ++k) {
      beats_divisions_path_->moveToPoint(NSMakePoint(g.origin.x + k * spacing, g.origin.y));
      beats_divisions_path_->lineToPoint(NSMakePoint(g.origin.x + k * spacing, NSMaxY(g)));
    }
  }
  // The graph's right edge expressed in beats, so that the lines at amplitude 0 and 1 span its
  // width. They go through the graph's conversion and so follow the amplitude scale.
  float right = static_cast<float>(graph.beats_and_amplitude_for_position(NSMakePoint(NSMaxX(g), 0)).x);
  for (double amplitude : {0.0, 1.0}) {
    beats_divisions_path_->moveToPoint(graph.position_for_beats_and_amplitude(NSMakePoint(0, amplitude)));
    beats_divisions_path_->lineToPoint(graph.position_for_beats_and_amplitude(NSMakePoint(right, amplitude)));
  }
}

void KV_ExtendedEnvelopeView::draw_borders() {
  const EnvelopeLayout& layout = editor_.layout();
  borders_path_ = pathOfWidth(1.0);
  for (NSRect r : {layout.graph, layout.control_area, layout.add_button, layout.delete_button, layout.copy_button,
                   layout.paste_button})
    borders_path_->appendBezierPathWithRect(r);
  NSPoint plus = NSMakePoint(NSMidX(layout.add_button), NSMidY(layout.add_button));
  NSPoint minus = NSMakePoint(NSMidX(layout.delete_button), NSMidY(layout.delete_button));
  // Both signs share the horizontal stroke; the vertical one added afterwards makes the plus.
  for (NSPoint centre : {plus, minus}) {
    borders_path_->moveToPoint(NSMakePoint(centre.x - kSignReach, centre.y));
    borders_path_->lineToPoint(NSMakePoint(centre.x + kSignReach, centre.y));
  }
  borders_path_->moveToPoint(NSMakePoint(plus.x, plus.y - kSignReach));
  borders_path_->lineToPoint(NSMakePoint(plus.x, plus.y + kSignReach));
}

void KV_ExtendedEnvelopeView::update_all_drawing() {
  draw_beats();
  draw_borders();
  draw_graph();
  setNeedsDisplay(true);
}

std::shared_ptr<NSMutableDictionary> KV_ExtendedEnvelopeView::export_points() const {
  return EnvelopeClipboard::item(editor_.curve());
}

bool KV_ExtendedEnvelopeView::import_points(const NSDictionary* item) {
  // A refused item returns before any callback or redraw.
  if (!EnvelopeClipboard::read(item, editor_.curve())) return false;
  send_update_signal();
  // The new curve may bring its own snap division, so the controls that show it are synchronised
  // as well.
  ui_sync_callback_.fire(this);
  update_all_drawing();
  return true;
}

void KV_ExtendedEnvelopeView::mouseDown(NSEvent* event) {
  // A click also reveals the points and handles, in case no mouseEntered came first.
  if (!should_draw_control_points_) {
    should_draw_control_points_ = true;
    setNeedsDisplay(true);
  }
  NSPoint location = convertPoint(event->locationInWindow(), nullptr);
  // The second click of a pair only snaps: it returns before press, so it works no button and
  // starts no drag.
  if (event->clickCount() == 2) {
    editor_.snap_at(location);
    draw_graph();
    setNeedsDisplay(true);
    send_update_signal();  // also when nothing was snapped
    return;
  }
  press_button(editor_.press(location));
}

void KV_ExtendedEnvelopeView::press_button(EnvelopeEditor::Button button) {
  switch (button) {
    case EnvelopeEditor::Button::Add:
      add_segment_to_end();
      send_update_signal();  // also when the limit refused it
      break;
    case EnvelopeEditor::Button::Delete:
      remove_last_segment();
      send_update_signal();
      break;
    case EnvelopeEditor::Button::Copy:
      // Copying leaves the curve unchanged, so no update is sent, and the button lights up only if
      // the copy succeeded.
      if (EnvelopeClipboard::copy(editor_.curve())) {
        copy_button_pressed_ = true;
        setNeedsDisplay(true);
      }
      break;
    case EnvelopeEditor::Button::Paste:
      paste();
      break;
    case EnvelopeEditor::Button::None:
      break;
  }
}

void KV_ExtendedEnvelopeView::paste() {
  EnvelopeCurve& curve = editor_.curve();
  if (EnvelopeClipboard::paste(curve) == EnvelopeClipboard::Paste::Pasted) {
    send_update_signal();
    ui_sync_callback_.fire(this);
    update_all_drawing();
  }
  paste_button_pressed_ = true;  // also when nothing was pasted
  setNeedsDisplay(true);
}

void KV_ExtendedEnvelopeView::mouseDragged(NSEvent* event) {
  // All the moves are already in the curve when the signals go out, so each signal of one event
  // reports the same final curve. Zero accepted moves send none.
  unsigned moves = editor_.drag_to(convertPoint(event->locationInWindow(), nullptr));
  // One record write per accepted move of each item.
  for (unsigned k = 0; k < moves; ++k) send_update_signal();
  draw_graph();
  setNeedsDisplay(true);
}

void KV_ExtendedEnvelopeView::mouseUp(NSEvent*) {
  copy_button_pressed_ = false;
  paste_button_pressed_ = false;
  editor_.release();
  draw_graph();
  setNeedsDisplay(true);
}

void KV_ExtendedEnvelopeView::mouseEntered(NSEvent*) {
  // Only the flag changes: draw_graph builds the point and handle paths whether or not they are
  // shown.
  should_draw_control_points_ = true;
  setNeedsDisplay(true);
}

void KV_ExtendedEnvelopeView::mouseExited(NSEvent*) {
  should_draw_control_points_ = false;
  setNeedsDisplay(true);
}

void KV_ExtendedEnvelopeView::viewDidMoveToWindow() {
  NSWindow* w = window();
  // AppKit also calls this when the view leaves its window, and there is then nothing to set up.
  if (!w) return;
  w->setAcceptsMouseMovedEvents(true);
  should_draw_control_points_ = false;
  // Old rectangles go first, so a view that moves between windows does not collect several and get
  // repeated enter and exit events.
  for (NSTrackingRectTag tag : tracking_rects_) removeTrackingRect(tag);
  tracking_rects_.clear();
  // The last argument says that the mouse starts outside, which matches the flag cleared above.
  tracking_rects_.push_back(addTrackingRect(bounds(), this, nullptr, false));
  draw_borders();
}

// Repaints the whole bounds whatever the dirty rectangle. The saved graphics state confines the
// antialiasing and clipping changes to this call.
void KV_ExtendedEnvelopeView::drawRect(NSRect) {
  NSGraphicsContext* context = NSGraphicsContext::currentContext();
  const EnvelopeLayout& layout = editor_.layout();
  NSGraphicsContext::saveGraphicsState();
  NSColor::clearColor()->setFill();
  NSRectFill(bounds());
  NSColor::colorWithDeviceWhite(0, 0.6)->setFill();
  NSRectFill(bounds());
  // Keeps the thin horizontal and vertical lines sharp; antialiasing returns for the labels and
  // curves.
  context->setShouldAntialias(false);
  if (should_draw_control_points_) {
    beats_line_color_->setStroke();
    beats_divisions_path_->stroke();
  }
  body_line_color_->setStroke();
  borders_path_->stroke();
  context->setShouldAntialias(true);
  body_line_color_->setFill();
  if (paste_button_pressed_) NSRectFill(layout.paste_button);
  if (copy_button_pressed_) NSRectFill(layout.copy_button);
  NSString("C").drawInRect(layout.copy_button, title_string_attributes_.get());
  NSString("V").drawInRect(layout.paste_button, title_string_attributes_.get());
  NSRect g = layout.graph;
  // Set after the borders and labels, which lie partly outside the graph and would be cut off. The
  // half-unit inset keeps the curve off the border, and the clip also trims the repeated copies
  // that run past the right edge.
  NSBezierPath::clipRect(NSMakeRect(g.origin.x + 0.5, g.origin.y + 0.5, g.size.width - 1, g.size.height - 1));
  curve_color_->setStroke();
  curve_path_->stroke();
  if (should_draw_control_points_) {
    control_points_color_->setStroke();
    control_curve_path_->stroke();
    control_points_path_->stroke();
    points_color_->setStroke();
    points_path_->stroke();
  }
  NSGraphicsContext::restoreGraphicsState();
}

}  // namespace KV_WIDGET_NAMESPACE
