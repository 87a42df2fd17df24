// Display capture and the Quartz Composer view.
#include <CoreGraphics/CoreGraphics.h>
#include <CoreGraphics/KVDisplayTesting.h>
#include <AppKit/NSColor.h>
#include <AppKit/NSGraphicsContext.h>
#include <Quartz/Quartz.h>

namespace {
// Shared by the capture functions below and without a lock, so callers on several threads must
// coordinate. The two failure switches stay on until they are set back.
bool captured = false;
bool captureFails = false;
bool releaseFails = false;
}  // namespace

void KVDisplaySetCaptureFails(bool fails) { captureFails = fails; }
void KVDisplaySetReleaseFails(bool fails) { releaseFails = fails; }

CGDirectDisplayID CGMainDisplayID() { return kCGDirectMainDisplay; }

CGError CGDisplayCapture(CGDirectDisplayID display) {
  if (display != kCGDirectMainDisplay) return kCGErrorIllegalArgument;
  // A refused capture leaves the captured flag as it was, so a display captured earlier remains
  // captured.
  if (captureFails) return kCGErrorFailure;
  captured = true;
  return kCGErrorSuccess;
}

CGError CGDisplayRelease(CGDirectDisplayID display) {
  if (display != kCGDirectMainDisplay) return kCGErrorIllegalArgument;
  if (releaseFails) return kCGErrorFailure;
  // Clears the flag however many captures came before; releasing a free display also succeeds.
  captured = false;
  return kCGErrorSuccess;
}

CGError CGCaptureAllDisplays() { return CGDisplayCapture(kCGDirectMainDisplay); }
CGError CGReleaseAllDisplays() { return CGDisplayRelease(kCGDirectMainDisplay); }
bool CGDisplayIsCaptured(CGDirectDisplayID display) { return display == kCGDirectMainDisplay && captured; }
int32_t CGShieldingWindowLevel() { return 2147483628; }

bool QCView::loadCompositionFromFile(const std::string&) {
  loaded_ = false;
  rendering_ = false;
  return false;
}

bool QCView::setValueForInputKey(std::shared_ptr<NSObject> value, const std::string& key) {
  // Refused input leaves any earlier value for the key in place.
  if (!value || key.empty()) return false;
  inputs_[key] = std::move(value);
  return true;
}

// The pointer is borrowed from inputs_ and can dangle once the key gets another value.
NSObject* QCView::valueForInputKey(const std::string& key) const {
  auto found = inputs_.find(key);
  return found == inputs_.end() ? nullptr : found->second.get();
}

bool QCView::startRendering() {
  // Copies the loaded state, so a call without a composition also ends any rendering.
  rendering_ = loaded_;
  return rendering_;
}

// Fills the whole dirty rectangle without looking at rendering_, in keeping with isOpaque
// answering true.
void QCView::drawRect(NSRect dirtyRect) {
  NSColor::blackColor()->setFill();
  NSRectFill(dirtyRect);
}
