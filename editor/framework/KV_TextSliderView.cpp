/*
 * Turns drags and wheel turns into steps added to the bound field's current number; apply then
 * clamps the sum, writes it and fires the callback. The field itself holds the number between
 * events, so each step starts from whatever it shows at that time. Presses and releases also keep
 * the mouse flag, from which drawRect picks the image or colour.
 */
#include "KV_TextSliderView.h"

#include <AppKit/NSColor.h>
#include <AppKit/NSFormatter.h>
#include <AppKit/NSGraphicsContext.h>
#include <Foundation/NSNumber.h>

namespace KV_WIDGET_NAMESPACE {

KV_TextSliderView::KV_TextSliderView(NSRect frame) : NSView(frame) {}

void KV_TextSliderView::set_field_to_control(NSTextField* field) {
  // Shared ownership keeps the field alive for as long as it is bound here.
  std::shared_ptr<NSTextField> retained = NSRetain(field);
  if (!retained) return;
  controlled_field_ = std::move(retained);
  default_value_ = controlled_field_->floatValue();
  // Another kind of formatter leaves the range as it was, and so does a bound that the number
  // formatter lacks.
  if (auto* formatter = dynamic_cast<NSNumberFormatter*>(controlled_field_->formatter())) {
    if (formatter->minimum()) minimum_value_ = formatter->minimum()->doubleValue();
    if (formatter->maximum()) maximum_value_ = formatter->maximum()->doubleValue();
  }
}

void KV_TextSliderView::set_images(std::shared_ptr<NSImage> on, std::shared_ptr<NSImage> off) {
  on_image_ = std::move(on);
  off_image_ = std::move(off);
}

void KV_TextSliderView::press(NSEvent* event) {
  // The saved value goes straight to the field, without apply's clamp or its test for an enabled
  // field. With no field bound the callback still fires, with null.
  if (event->clickCount() == 2) {
    if (controlled_field_) controlled_field_->setFloatValue(static_cast<float>(default_value_));
    callback_.fire(controlled_field_.get());
  } else {
    mouse_is_down_ = true;
  }
  setNeedsDisplay(true);
}

void KV_TextSliderView::release(NSEvent*) {
  mouse_is_down_ = false;
  setNeedsDisplay(true);
}

void KV_TextSliderView::mouseDragged(NSEvent* event) {
  // deltaY grows downwards: moving right or up raises the value.
  double step = static_cast<float>((event->deltaX() - event->deltaY()) * scale_);
  // With the default factors, 10 to the right and 4 up give 14 * 0.05 = 0.7, or 0.07 with Control
  // held.
  if (event->modifierFlags() & NSControlKeyMask) step *= modifier_reduction_;
  if (controlled_field_) apply(controlled_field_->floatValue() + step);
  mouse_is_down_ = true;
}

void KV_TextSliderView::rightMouseDragged(NSEvent* event) {
  // The right button takes the reduced step without Control.
  double step = static_cast<float>((event->deltaX() - event->deltaY()) * modifier_reduction_ * scale_);
  if (controlled_field_) apply(controlled_field_->floatValue() + step);
  mouse_is_down_ = true;
}

void KV_TextSliderView::scrollWheel(NSEvent* event) {
  if (!controlled_field_) return;
  double v = controlled_field_->floatValue();
  // Only the wheel's direction counts, not its amount. A zero deltaY adds nothing but still passes
  // through apply.
  if (event->deltaY() > 0) v += scroll_wheel_inc_;
  if (event->deltaY() < 0) v -= scroll_wheel_inc_;
  apply(v);
  setNeedsDisplay(true);
}

void KV_TextSliderView::apply(double v) {
  // The minimum is tested first: a field without a formatter range (0 .. 0)
  // is always set to 0.
  if (minimum_value_ > v)
    v = minimum_value_;
  else if (maximum_value_ < v)
    v = maximum_value_;
  if (controlled_field_->isEnabled()) controlled_field_->setFloatValue(static_cast<float>(v));
  callback_.fire(controlled_field_.get());
}

void KV_TextSliderView::drawRect(NSRect dirtyRect) {
  const std::shared_ptr<NSImage>& image = mouse_is_down_ ? on_image_ : off_image_;
  if (image) {
    image->drawInRect(bounds(), NSZeroRect, NSCompositeSourceOver, 1.0);
  } else {
    (mouse_is_down_ ? NSColor::redColor() : NSColor::blackColor())->setFill();
    NSRectFill(dirtyRect);
  }
}

}  // namespace KV_WIDGET_NAMESPACE
