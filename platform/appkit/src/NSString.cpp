/*
 * Builds string objects, with null text becoming empty, compares them by content, and reads
 * numbers as double first, from which the int form is derived.
 */
#include <Foundation/NSString.h>

#include "NumberText.h"

std::shared_ptr<NSString> NSString::stringWithUTF8String(const char* text) {
  return std::make_shared<NSString>(text ? text : "");
}

bool NSString::isEqual(const NSObject* other) const {
  auto* string = dynamic_cast<const NSString*>(other);
  return string && string->text_ == text_;
}

double NSString::doubleValue() const { return kv::leadingNumber(text_); }

int NSString::intValue() const { return kv::saturatingInt(doubleValue()); }
