/*
 * Keeps a control's value as one object and converts it to and from text and numbers, with an
 * optional formatter in between. The setters funnel into setObjectValue(), which stores the object
 * and requests a redraw; the getters convert on each call. The number formatter at the end does
 * the two conversions: number to trimmed decimal text, and text to a number checked against
 * optional limits.
 */
#include <AppKit/NSControl.h>
#include <AppKit/NSFont.h>
#include <AppKit/NSFormatter.h>
#include <Foundation/NSString.h>

#include "NumberText.h"

#include <cmath>

NSControl::NSControl(NSRect frame) : NSView(frame), font_(NSFont::systemFontOfSize(12)) {}

// Returns false when the action or the target is missing; otherwise the result is whatever
// perform() reports.
bool NSControl::sendAction() {
  if (!action_ || !target_) return false;
  std::shared_ptr<NSObject> keepSelf = NSRetain(this);  // the action may remove this control
  // The action may also replace target_, which could release the target while its method is still
  // running.
  std::shared_ptr<NSObject> keepTarget = target_;
  return action_.perform(keepTarget.get(), this);
}

void NSControl::setEnabled(bool enabled) {
  enabled_ = enabled;
  setNeedsDisplay(true);
}

void NSControl::setFormatter(std::shared_ptr<NSFormatter> formatter) {
  formatter_ = std::move(formatter);
  setNeedsDisplay(true);
}

void NSControl::setObjectValue(std::shared_ptr<NSObject> value) {
  value_ = std::move(value);
  setNeedsDisplay(true);
}

// The formatter takes precedence over the value's own text. Without one, numbers and strings give
// their plain text and other objects their description; no value gives an empty string.
std::string NSControl::stringValue() const {
  if (!value_) return {};
  if (formatter_) return formatter_->stringForObjectValue(value_.get());
  if (auto* number = dynamic_cast<const NSNumber*>(value_.get())) return number->stringValue();
  if (auto* text = dynamic_cast<const NSString*>(value_.get())) return text->UTF8String();
  return value_->description();
}

// Reads the value directly and ignores the formatter. The cast of a null value yields null, so an
// empty control reads as 0.
double NSControl::doubleValue() const {
  if (auto* number = dynamic_cast<const NSNumber*>(value_.get())) return number->doubleValue();
  if (auto* text = dynamic_cast<const NSString*>(value_.get())) return text->doubleValue();
  return 0;
}

int NSControl::intValue() const { return kv::saturatingInt(doubleValue()); }

void NSControl::setStringValue(const std::string& text) {
  // With a formatter the text becomes the value the formatter reads from
  // it, when it reads one; otherwise the control holds the text itself.
  if (formatter_) {
    std::shared_ptr<NSObject> value;
    if (formatter_->getObjectValue(&value, text, nullptr)) {
      setObjectValue(std::move(value));
      return;
    }
  }
  // Text the formatter refused is kept as a string, so what was entered is not lost and later
  // numeric reads parse it through NSString.
  setObjectValue(std::make_shared<NSString>(text));
}

void NSControl::setFloatValue(float v) { setObjectValue(NSNumber::numberWithFloat(v)); }
void NSControl::setDoubleValue(double v) { setObjectValue(NSNumber::numberWithDouble(v)); }
void NSControl::setIntValue(int v) { setObjectValue(NSNumber::numberWithInt(v)); }

void NSControl::setFont(std::shared_ptr<NSFont> font) {
  // Null keeps the present font, so font_ is not cleared from here.
  if (font) font_ = std::move(font);
  setNeedsDisplay(true);
}

void NSControl::setAlignment(NSTextAlignment alignment) {
  alignment_ = alignment;
  setNeedsDisplay(true);
}

std::string NSNumberFormatter::stringFromNumber(const NSNumber& number) const {
  double v = number.doubleValue();
  // NaN and infinities have no decimal digits to trim, so they return before the formatting.
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "+Infinity" : "-Infinity";
  std::string text = kv::formatFixed(v, static_cast<int>(maxFraction_));
  // Trailing zeros beyond the minimum number of fraction digits go.
  size_t point = text.find('.');
  if (point != std::string::npos) {
    // keep is the shortest length allowed. For "2.500" with a minimum of 1 it is 1 + 1 + 1 = 3,
    // giving "2.5"; with a minimum of 0 it is 2, so "2.000" shrinks to "2." and then loses the
    // point.
    size_t keep = point + 1 + minFraction_;
    while (text.size() > keep && text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
  }
  // A small negative such as "-0.00" can be trimmed down to "-0", which would show a meaningless
  // sign.
  if (text == "-0") text = "0";
  return text;
}

std::shared_ptr<NSNumber> NSNumberFormatter::numberFromString(const std::string& text) const {
  std::shared_ptr<NSObject> value;
  if (!getObjectValue(&value, text, nullptr)) return nullptr;
  return std::dynamic_pointer_cast<NSNumber>(value);
}

std::string NSNumberFormatter::stringForObjectValue(const NSObject* value) const {
  if (auto* number = dynamic_cast<const NSNumber*>(value)) return stringFromNumber(*number);
  // Strings pass through unchanged, which lets a control show text that getObjectValue() refused.
  if (auto* text = dynamic_cast<const NSString*>(value)) return text->UTF8String();
  return {};
}

// Both output pointers may be null. On refusal *value is left untouched and *error, if given,
// receives the reason. The limits are inclusive: with a minimum of 5, the text "5" is accepted.
bool NSNumberFormatter::getObjectValue(std::shared_ptr<NSObject>* value, const std::string& text,
                                       std::string* error) const {
  auto refuse = [&](const char* why) {
    if (error) *error = why;
    return false;
  };
  std::optional<double> parsed = kv::parseDecimal(text);
  if (!parsed) return refuse("not a number");
  if (!std::isfinite(*parsed)) return refuse("not a finite number");
  if (minimum_ && *parsed < minimum_->doubleValue()) return refuse("below the minimum");
  if (maximum_ && *parsed > maximum_->doubleValue()) return refuse("above the maximum");
  if (value) *value = NSNumber::numberWithDouble(*parsed);
  return true;
}
