#pragma once
// A thin bar, horizontal or vertical, linear or logarithmic, filled from its
// start up to the value. A press or drag sets the value under the pointer and
// calls back with the slider.
#include "bar_slider_scale.h"
#include "widget_callback.h"
#include "widget_kit_namespace.h"

#include <AppKit/NSBezierPath.h>
#include <AppKit/NSColor.h>
#include <AppKit/NSImage.h>
#include <AppKit/NSView.h>

namespace KV_WIDGET_NAMESPACE {

class KV_SliderView : public NSView {
 public:
  explicit KV_SliderView(NSRect frame);

  void set_callback(SEL selector, NSObject* host) { callback_.set(std::move(selector), host); }
  // Only a range with min < max is taken; redraws in any case.
  void set_minimum_maximum(float minimum, float maximum);
  // Only a value inside the range moves the bar; redraws in any case. Fires
  // no callback.
  void setFloatValue(float v);
  float floatValue() const;
  // The bar stays where it is, so the value read back changes.
  void set_log_scale(bool on);
  void set_horizontal(bool on);
  bool horizontal() const { return is_horizontal_; }
  bool log_scale() const { return scale_.log_scale(); }
  void set_thumb_image(std::shared_ptr<NSImage> image);
  void set_body_line_width(float w) { body_line_width_ = w; }
  void set_colors_for_line(std::shared_ptr<NSColor> line, std::shared_ptr<NSColor> indicator);
  float value_for_position(float position) const;
  float position_for_value(float value) const;
  float position() const { return position_; }
  // Rebuilds the outline (once) and the filled part.
  void draw_slider();

  void mouseDown(NSEvent* event) override;
  void mouseDragged(NSEvent* event) override { follow(event); }
  void mouseUp(NSEvent*) override { setNeedsDisplay(true); }
  void drawRect(NSRect dirtyRect) override;
  bool mouseDownCanMoveWindow() const override { return false; }

 private:
  float extent() const;
  void follow(NSEvent* event);

  std::shared_ptr<NSImage> thumb_image_;
  std::shared_ptr<NSColor> line_color_ = NSColor::blackColor();
  std::shared_ptr<NSColor> indicator_color_ = NSColor::colorWithDeviceWhite(0, 0.3);
  float body_line_width_ = 1.0f;
  std::shared_ptr<NSBezierPath> body_path_;
  std::shared_ptr<NSBezierPath> indicator_path_;
  float position_ = 0;
  BarSliderScale scale_;
  WidgetCallback callback_;
  bool is_horizontal_ = false;
};

}  // namespace KV_WIDGET_NAMESPACE
