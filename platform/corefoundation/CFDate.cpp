/*
 * Gives the current time in seconds since the start of 2001 UTC, from the virtual clock when
 * enabled, else the system clock.
 */
#include <CoreFoundation/CFDate.h>

#include <ctime>

#include "CFRunLoopClock.h"

const CFTimeInterval kCFAbsoluteTimeIntervalSince1970 = 978307200.0;

CFAbsoluteTime CFAbsoluteTimeGetCurrent(void) {
  if (kvcf::virtualClockEnabled()) return kvcf::virtualClockNow();
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return static_cast<double>(ts.tv_sec) - kCFAbsoluteTimeIntervalSince1970 + static_cast<double>(ts.tv_nsec) * 1e-9;
}
