// The application: window updates on the run loop, and the display it opens.
#include <AppKit/NSApplication.h>
#include <AppKit/NSWindow.h>
#include <Foundation/NSAutoreleasePool.h>

#include "WindowBackend.h"

#include <CoreFoundation/CoreFoundation.h>

NSApplication* NSApplication::sharedApplication() {
  // Never destroyed: its run-loop timers must not be released after
  // CoreFoundation has gone at exit.
  static auto* app = new std::shared_ptr<NSApplication>(std::make_shared<NSApplication>());
  return app->get();
}

bool NSApplication::hasDisplay() const { return kv::DisplayConnection::current() != nullptr; }

// Events go first, since their handlers may leave windows to redraw; drawing follows in the same
// tick, and the pool is emptied last, once both are done.
void NSApplication::updateWindows() {
  if (auto* connection = kv::DisplayConnection::current()) connection->dispatchPending();
  for (NSWindow* w : NSWindow::visibleWindows()) w->displayIfNeeded();
  NSAutoreleasePool::drainThreadPool();
}

void NSApplication::scheduleUpdates(CFRunLoopRef runLoop) {
  if (!runLoop) return;
  // One valid timer per run loop is enough: a second call for the same loop changes nothing, while
  // an invalidated timer does not block a new one.
  for (auto& [loop, timer] : timers_)
    if (loop == runLoop && CFRunLoopTimerIsValid(timer)) return;
  CFRunLoopTimerContext context{};
  // The timer holds a plain pointer with no retain callback, so the application has to outlive it.
  context.info = this;
  CFRunLoopTimerRef timer = CFRunLoopTimerCreate(
      nullptr, CFAbsoluteTimeGetCurrent() + kUpdateInterval, kUpdateInterval, 0, 0,
      [](CFRunLoopTimerRef, void* info) { static_cast<NSApplication*>(info)->updateWindows(); }, &context);
  CFRunLoopAddTimer(runLoop, timer, kCFRunLoopCommonModes);
  timers_.emplace_back(runLoop, timer);
}

void NSApplication::unscheduleUpdates(CFRunLoopRef runLoop) {
  for (auto it = timers_.begin(); it != timers_.end();) {
    if (it->first == runLoop) {
      // Invalidating takes the timer off its loop; the release then gives up the reference from
      // CFRunLoopTimerCreate that timers_ kept.
      CFRunLoopTimerInvalidate(it->second);
      CFRelease(it->second);
      it = timers_.erase(it);
    } else {
      ++it;
    }
  }
}

void NSApplication::run() {
  // A nested call returns at once, so runLoop_ keeps naming the loop that stop() has to end.
  if (runLoop_) return;
  runLoop_ = CFRunLoopGetCurrent();
  scheduleUpdates(runLoop_);
  CFRunLoopRun();
  runLoop_ = nullptr;
}

void NSApplication::stop(NSObject*) {
  if (runLoop_) CFRunLoopStop(runLoop_);
}
