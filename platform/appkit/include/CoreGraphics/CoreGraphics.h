#pragma once
// Display capture: a full-screen window takes the main display for itself
// while it is shown. There is one display; capturing nests nothing (a second
// capture of a captured display succeeds, one release frees it).
#include <cstdint>

using CGDirectDisplayID = uint32_t;
using CGError = int32_t;
enum : CGError { kCGErrorSuccess = 0, kCGErrorFailure = 1000, kCGErrorIllegalArgument = 1001 };
constexpr CGDirectDisplayID kCGDirectMainDisplay = 1;

CGDirectDisplayID CGMainDisplayID();
CGError CGDisplayCapture(CGDirectDisplayID display);
CGError CGDisplayRelease(CGDirectDisplayID display);
CGError CGCaptureAllDisplays();
CGError CGReleaseAllDisplays();
bool CGDisplayIsCaptured(CGDirectDisplayID display);
// The window level that covers everything while a display is captured.
int32_t CGShieldingWindowLevel();
