// Building errors inside the library.
#pragma once

#include <CoreFoundation/CFError.h>

namespace kvcf {

// Stores a new error in *error when error is not NULL.
void setError(CFErrorRef* error, CFErrorDomain domain, CFIndex code, const char* description);

}  // namespace kvcf
