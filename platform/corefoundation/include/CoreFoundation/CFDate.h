// Absolute time: seconds since 1 January 2001, 00:00 GMT.
#pragma once

#include <CoreFoundation/CFBase.h>

CF_EXTERN_C_BEGIN

CF_EXPORT const CFTimeInterval kCFAbsoluteTimeIntervalSince1970;  // 978307200

// The wall clock, or the virtual clock while tests use it (KVRunLoopTesting.h).
CF_EXPORT CFAbsoluteTime CFAbsoluteTimeGetCurrent(void);

CF_EXTERN_C_END
