#pragma once
// The bar slider's mapping between a value and a pixel position along the
// bar: positions w + 1 (the minimum) to E - w - 1 (the maximum), linear or
// logarithmic, in single precision.
#include "widget_kit_namespace.h"

namespace KV_WIDGET_NAMESPACE {

class BarSliderScale {
 public:
  float minimum() const { return minimum_; }
  float maximum() const { return maximum_; }
  bool log_scale() const { return log_scale_; }
  // Only a range with min < max is taken; false otherwise.
  bool set_minimum_maximum(float minimum, float maximum);
  void set_log_scale(bool on) { log_scale_ = on; }

  // extent: the bar's length in pixels; w: the outline's half-width. A bar
  // too short to hold a track (at most 2w + 2) maps everything to its start,
  // and a logarithmic bar whose minimum is not positive maps linearly.
  float value_for_position(float position, float extent, float w) const;
  float position_for_value(float value, float extent, float w) const;

 private:
  bool logarithmic() const { return log_scale_ && minimum_ > 0; }

  float minimum_ = 0.0f;
  float maximum_ = 1.0f;
  float minimum_db_ = 0.0f;  // log10 of the range ends
  float maximum_db_ = 0.0f;
  bool log_scale_ = false;
};

}  // namespace KV_WIDGET_NAMESPACE
