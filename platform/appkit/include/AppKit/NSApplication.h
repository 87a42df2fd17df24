#pragma once
// The application: drives windows from the CoreFoundation run loop and, when
// asked, connects to the X display so that windows appear on screen. Without
// that everything is headless.
#include <Foundation/NSObject.h>
#include <utility>
#include <vector>

typedef struct KVCFRunLoop* CFRunLoopRef;
typedef struct KVCFRunLoopTimer* CFRunLoopTimerRef;

class NSApplication : public NSObject {
 public:
  static NSApplication* sharedApplication();

  // Connects to the display named by $DISPLAY; false when there is none.
  bool openDisplay();
  // Disconnects; the windows it showed, and those shown afterwards, go on
  // headless.
  void closeDisplay();
  bool hasDisplay() const;
  // Runs the current thread's run loop until stop:.
  void run();
  void stop(NSObject* sender);
  bool isRunning() const { return runLoop_ != nullptr; }

  // One pass: pending input delivered, every dirty window painted, the
  // thread's autorelease pool drained.
  void updateWindows();
  // Puts a timer on the run loop (common modes) that makes that pass every
  // kUpdateInterval; showing a window schedules it on the current run loop.
  // Once per run loop.
  void scheduleUpdates(CFRunLoopRef runLoop);
  void unscheduleUpdates(CFRunLoopRef runLoop);
  static constexpr double kUpdateInterval = 1.0 / 60;

 private:
  CFRunLoopRef runLoop_ = nullptr;
  std::vector<std::pair<CFRunLoopRef, CFRunLoopTimerRef>> timers_;
};
