// Deterministic run-loop control for tests (a platform extension).
//
// With the virtual clock on, time stands still until a test moves it, and
// CFAbsoluteTimeGetCurrent returns the virtual time. CFRunLoopRunInMode then
// never sleeps: it jumps the clock to each timer's fire date in turn until its
// time is up (it does not wait for other threads). The helpers below act on the
// calling thread's loop in kCFRunLoopDefaultMode (common-mode items included).
#pragma once

#include <CoreFoundation/CFBase.h>

CF_EXTERN_C_BEGIN

// The virtual clock starts at this absolute time each time it is turned on.
#define KV_RUN_LOOP_VIRTUAL_CLOCK_START 1000000000.0

CF_EXPORT void KVRunLoopUseVirtualClock(Boolean enabled);

// Moves the virtual clock forward by `seconds`, firing every timer that falls
// due on the way at its own fire date (the clock reads that date during the
// callout; a repeating timer fires once per interval passed), in fire-date
// order, and performing the sources signalled meanwhile. Without the virtual
// clock it only does what KVRunLoopRunPending does.
CF_EXPORT void KVRunLoopAdvanceVirtualClock(CFTimeInterval seconds);

// One pass without waiting: performs each source signalled so far and fires
// each timer already due, once. Returns how many ran.
CF_EXPORT CFIndex KVRunLoopRunPending(void);

CF_EXTERN_C_END
