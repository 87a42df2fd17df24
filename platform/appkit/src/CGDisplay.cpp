// Display capture of the one main display.
#include <CoreGraphics/CoreGraphics.h>
#include <CoreGraphics/KVDisplayTesting.h>

namespace {
// Process-wide state without a lock. A flag and not a counter, which is why one release undoes
// several captures.
bool captured = false;
bool captureFails = false;
bool releaseFails = false;
}  // namespace

void KVDisplaySetCaptureFails(bool fails) { captureFails = fails; }
void KVDisplaySetReleaseFails(bool fails) { releaseFails = fails; }

CGDirectDisplayID CGMainDisplayID() { return kCGDirectMainDisplay; }

CGError CGDisplayCapture(CGDirectDisplayID display) {
  if (display != kCGDirectMainDisplay) return kCGErrorIllegalArgument;
  // Tested after the display check, so a wrong display reports an illegal argument even while
  // failures are switched on.
  if (captureFails) return kCGErrorFailure;
  captured = true;
  return kCGErrorSuccess;
}

CGError CGDisplayRelease(CGDirectDisplayID display) {
  if (display != kCGDirectMainDisplay) return kCGErrorIllegalArgument;
  // Returns before the flag is cleared: after a failed release the display still counts as
  // captured.
  if (releaseFails) return kCGErrorFailure;
  captured = false;
  return kCGErrorSuccess;
}

CGError CGCaptureAllDisplays() { return CGDisplayCapture(kCGDirectMainDisplay); }
CGError CGReleaseAllDisplays() { return CGDisplayRelease(kCGDirectMainDisplay); }
// An unknown display answers false, not an error.
bool CGDisplayIsCaptured(CGDirectDisplayID display) { return display == kCGDirectMainDisplay && captured; }
int32_t CGShieldingWindowLevel() { return 2147483628; }
