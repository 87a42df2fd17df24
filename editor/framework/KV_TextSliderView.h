#pragma once
// A small image button beside a numeric text field: dragging on it (either
// button) or turning the wheel over it changes the field's number within the
// field's formatter range; a double click restores the value the field had
// when it was bound. After each change the callback gets the field.
#include "widget_callback.h"
#include "widget_kit_namespace.h"

#include <AppKit/NSImage.h>
#include <AppKit/NSTextField.h>
#include <AppKit/NSView.h>

namespace KV_WIDGET_NAMESPACE {

class KV_TextSliderView : public NSView {
 public:
  explicit KV_TextSliderView(NSRect frame);

  // Binds the field (nil is ignored): its value now becomes the double-click
  // value, and its number formatter's minimum and maximum, where it has
  // them, the range.
  void set_field_to_control(NSTextField* field);
  void set_callback(SEL selector, NSObject* host) { callback_.set(std::move(selector), host); }
  // A nil image leaves that state without an image (drawn red or black).
  void set_images(std::shared_ptr<NSImage> on, std::shared_ptr<NSImage> off);
  void set_scale_factor(double scale) { scale_ = scale; }
  void set_modifier_reduction(double reduction) { modifier_reduction_ = reduction; }
  void set_scroll_wheel(double step) { scroll_wheel_inc_ = step; }

  NSTextField* controlled_field() const { return controlled_field_.get(); }
  bool mouse_is_down() const { return mouse_is_down_; }
  double minimum_value() const { return minimum_value_; }
  double maximum_value() const { return maximum_value_; }

  void mouseDown(NSEvent* event) override { press(event); }
  void rightMouseDown(NSEvent* event) override { press(event); }
  void mouseDragged(NSEvent* event) override;
  void rightMouseDragged(NSEvent* event) override;
  void mouseUp(NSEvent* event) override { release(event); }
  void rightMouseUp(NSEvent* event) override { release(event); }
  void scrollWheel(NSEvent* event) override;
  void drawRect(NSRect dirtyRect) override;
  bool isOpaque() const override { return false; }
  bool mouseDownCanMoveWindow() const override { return false; }
  void awakeFromNib() override { setNeedsDisplay(true); }

 private:
  void press(NSEvent* event);
  void release(NSEvent* event);
  // Clamps v into the range (the minimum tested first), writes it to an
  // enabled field and calls back whether or not the field took it.
  void apply(double v);

  std::shared_ptr<NSTextField> controlled_field_;
  bool mouse_is_down_ = false;
  double modifier_reduction_ = 0.1;
  double scale_ = 0.05;
  double minimum_value_ = 0;
  double maximum_value_ = 0;
  double default_value_ = 0;
  double scroll_wheel_inc_ = 0.25;
  WidgetCallback callback_;
  std::shared_ptr<NSImage> on_image_;
  std::shared_ptr<NSImage> off_image_;
};

}  // namespace KV_WIDGET_NAMESPACE
