#include <Foundation/NSString.h>

#include "NumberText.h"

std::shared_ptr<NSString> NSString::stringWithUTF8String(const char* text)
{
    return std::make_shared<NSString>(text ? text : "");
}

bool NSString::isEqual(const NSObject* other) const
{
    auto* string = dynamic_cast<const NSString*>(other);
    return string && string->text_ == text_;
}

double NSString::doubleValue() const { return kv::leadingNumber(text_); }

int NSString::intValue() const
{
    double v = doubleValue();
    if (!(v > -2147483648.0))
        return v != v ? 0 : -2147483647 - 1;
    if (v > 2147483647.0)
        return 2147483647;
    return static_cast<int>(v);
}
