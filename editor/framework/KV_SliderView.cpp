/*
 * Keeps the bar's state as a pixel position, not as a value: setFloatValue turns a value into
 * position_ and floatValue turns it back, both through scale_ with the current length and outline
 * width. Pointer events go through follow, which sets the value, rebuilds the paths and fires the
 * callback; drawRect rebuilds the filled part from position_ once more before stroking. A change
 * of range or scale therefore changes the value read back until a new one is set.
 */
#include "KV_SliderView.h"

#include <AppKit/NSGraphicsContext.h>
#include <algorithm>

namespace KV_WIDGET_NAMESPACE {

KV_SliderView::KV_SliderView(NSRect frame) : NSView(frame) {
  // The range comes first because setFloatValue tests against it. Value 0 then lands on position 2
  // (width 1 plus 1), the start of the track.
  set_minimum_maximum(0, 1);
  setFloatValue(0);
}

float KV_SliderView::extent() const {
  return static_cast<float>(is_horizontal_ ? bounds().size.width : bounds().size.height);
}

float KV_SliderView::value_for_position(float position) const {
  return scale_.value_for_position(position, extent(), body_line_width_);
}

float KV_SliderView::position_for_value(float value) const {
  return scale_.position_for_value(value, extent(), body_line_width_);
}

void KV_SliderView::set_minimum_maximum(float minimum, float maximum) {
  scale_.set_minimum_maximum(minimum, maximum);
  setNeedsDisplay(true);
}

void KV_SliderView::setFloatValue(float v) {
  // Both ends are accepted; NaN fails the comparisons and leaves the bar where it was.
  if (scale_.minimum() <= v && v <= scale_.maximum()) position_ = position_for_value(v);
  setNeedsDisplay(true);
}

float KV_SliderView::floatValue() const { return value_for_position(position_); }

void KV_SliderView::set_log_scale(bool on) {
  scale_.set_log_scale(on);
  setNeedsDisplay(true);
}

void KV_SliderView::set_horizontal(bool on) {
  if (on == is_horizontal_) return;
  body_path_.reset();
  // Read before the flag flips, since extent() depends on it. In a 104 by 24 view with range 0 to
  // 1, the value 0.5 moves from position 12 on the vertical bar to 52 on the horizontal one.
  float value = floatValue();
  is_horizontal_ = on;
  setFloatValue(value);
}

void KV_SliderView::set_thumb_image(std::shared_ptr<NSImage> image) {
  if (image) thumb_image_ = std::move(image);
}

void KV_SliderView::set_colors_for_line(std::shared_ptr<NSColor> line, std::shared_ptr<NSColor> indicator) {
  if (line) line_color_ = std::move(line);
  if (indicator) indicator_color_ = std::move(indicator);
}

void KV_SliderView::mouseDown(NSEvent* event) {
  // The second press of a double click leaves the value alone.
  if (event->clickCount() != 2) follow(event);
}

void KV_SliderView::follow(NSEvent* event) {
  NSPoint location = convertPoint(event->locationInWindow(), nullptr);
  // Kept 3 pixels inside the far end: the mouse never quite reaches the maximum.
  float along = static_cast<float>(is_horizontal_ ? location.x : location.y);
  // With length 104 and width 1 the cap is 101, which reads as 0.99 on a 0 to 1 range. Before the
  // track's start the value falls below the minimum, so setFloatValue leaves the bar in place, but
  // the callback still fires.
  setFloatValue(value_for_position(std::min(along, extent() - 3)));
  draw_slider();
  setNeedsDisplay(true);
  callback_.fire(this);
}

void KV_SliderView::draw_slider() {
  NSRect b = bounds();
  float w = body_line_width_;
  if (!body_path_) {
    body_path_ = NSBezierPath::bezierPathWithRect(b);
    body_path_->setLineWidth(2 * w);
  }
  // The filled part is one thick line, narrower than the view by the outline and a one pixel gap
  // on each side. Butt caps make it end exactly at position_.
  indicator_path_ = NSBezierPath::bezierPath();
  indicator_path_->setLineCapStyle(NSButtLineCapStyle);
  if (is_horizontal_) {
    indicator_path_->setLineWidth(b.size.height - 2 * w - 2);
    indicator_path_->moveToPoint(NSMakePoint(b.origin.x, b.origin.y + b.size.height / 2));
    indicator_path_->lineToPoint(NSMakePoint(position_, b.origin.y + b.size.height / 2));
  } else {
    indicator_path_->setLineWidth(b.size.width - 2 * w - 2);
    indicator_path_->moveToPoint(NSMakePoint(b.origin.x + b.size.width / 2, b.origin.y));
    indicator_path_->lineToPoint(NSMakePoint(b.origin.x + b.size.width / 2, position_));
  }
}

void KV_SliderView::drawRect(NSRect) {
  NSRect b = bounds();
  float w = body_line_width_;
  double across = (is_horizontal_ ? b.size.height : b.size.width) - 2 * w - 2;
  // Made once, in the line colour of that moment, and then kept like an image set from outside.
  if (!thumb_image_) {
    NSSize size = is_horizontal_ ? NSMakeSize(2, across) : NSMakeSize(across, 2);
    thumb_image_ = std::make_shared<NSImage>(size);
    thumb_image_->lockFocus();
    line_color_->setFill();
    NSRectFill(NSMakeRect(0, 0, size.width, size.height));
    thumb_image_->unlockFocus();
  }
  // A value set from code moves the bar too: the filled part follows the position.
  draw_slider();
  line_color_->setStroke();
  body_path_->stroke();
  indicator_color_->setStroke();
  indicator_path_->stroke();
  NSPoint thumb =
      is_horizontal_ ? NSMakePoint(position_ - 1, b.origin.y + w + 1) : NSMakePoint(b.origin.x + w + 1, position_ - 1);
  thumb_image_->compositeToPoint(thumb, NSCompositeSourceOver, 1.0);
}

}  // namespace KV_WIDGET_NAMESPACE
