/*
 * Maps values to pixel positions and back with formulas that are inverses of each other, so a
 * change to one needs its counterpart in the other.
 */
#include "bar_slider_scale.h"

#include <cmath>

namespace KV_WIDGET_NAMESPACE {

bool BarSliderScale::set_minimum_maximum(float minimum, float maximum) {
  // Written as a negation so that NaN is turned down too.
  if (!(minimum < maximum)) return false;
  minimum_ = minimum;
  maximum_ = maximum;
  // For a minimum of 0 or less this is not finite; logarithmic() keeps it from being used.
  minimum_db_ = std::log10(minimum);
  maximum_db_ = std::log10(maximum);
  return true;
}

float BarSliderScale::value_for_position(float position, float extent, float w) const {
  float track = extent - 2 * w - 2;
  if (!(track > 0)) return minimum_;
  float offset = position - w - 1;
  // Range 1 to 100, length 104, width 1: position 52 gives offset 50, exponent 1 and value 10.
  if (logarithmic()) return std::pow(10.0f, minimum_db_ + offset * (maximum_db_ - minimum_db_) / track);
  return minimum_ + offset * (maximum_ - minimum_) / track;
}

float BarSliderScale::position_for_value(float value, float extent, float w) const {
  float track = extent - 2 * w - 2;
  if (!(track > 0)) return w + 1;
  if (logarithmic()) return (std::log10(value) - minimum_db_) * track / (maximum_db_ - minimum_db_) + w + 1;
  return (value - minimum_) * track / (maximum_ - minimum_) + w + 1;
}

}  // namespace KV_WIDGET_NAMESPACE
