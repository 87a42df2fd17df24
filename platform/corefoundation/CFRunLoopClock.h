// The virtual clock that tests switch on (KVRunLoopTesting.h).
#pragma once

#include <CoreFoundation/CFBase.h>

namespace kvcf {

bool virtualClockEnabled();
CFAbsoluteTime virtualClockNow();
// Moves the virtual clock to `time` when that is later than it.
void advanceVirtualClockTo(CFAbsoluteTime time);

}  // namespace kvcf
