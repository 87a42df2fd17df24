#pragma once
// Formatters turn a control's value into text and typed text back into a value.
#include <Foundation/NSNumber.h>
#include <Foundation/NSObject.h>
#include <algorithm>

class NSFormatter : public NSObject {
 public:
  virtual std::string stringForObjectValue(const NSObject* value) const = 0;
  // The value for typed text, or false (with a reason) when the text is refused.
  virtual bool getObjectValue(std::shared_ptr<NSObject>* value, const std::string& text, std::string* error) const = 0;
};

// Plain decimal numbers: an optional sign, digits and a fraction. It refuses
// anything else ("nan", "inf", hex, exponents, trailing junk), numbers that
// are not finite, and numbers outside the minimum and maximum when set.
class NSNumberFormatter : public NSFormatter {
 public:
  std::shared_ptr<NSNumber> minimum() const { return minimum_; }
  std::shared_ptr<NSNumber> maximum() const { return maximum_; }
  void setMinimum(std::shared_ptr<NSNumber> minimum) { minimum_ = std::move(minimum); }
  void setMaximum(std::shared_ptr<NSNumber> maximum) { maximum_ = std::move(maximum); }
  NSUInteger maximumFractionDigits() const { return maxFraction_; }
  void setMaximumFractionDigits(NSUInteger digits) { maxFraction_ = std::min<NSUInteger>(digits, 15); }
  NSUInteger minimumFractionDigits() const { return minFraction_; }
  void setMinimumFractionDigits(NSUInteger digits) { minFraction_ = std::min<NSUInteger>(digits, 15); }

  std::string stringFromNumber(const NSNumber& number) const;
  std::shared_ptr<NSNumber> numberFromString(const std::string& text) const;

  std::string stringForObjectValue(const NSObject* value) const override;
  bool getObjectValue(std::shared_ptr<NSObject>* value, const std::string& text, std::string* error) const override;

 private:
  std::shared_ptr<NSNumber> minimum_;
  std::shared_ptr<NSNumber> maximum_;
  NSUInteger maxFraction_ = 6;
  NSUInteger minFraction_ = 0;
};
