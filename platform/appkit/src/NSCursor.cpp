// The cursor, the screen and the application.
#include <AppKit/NSApplication.h>
#include <AppKit/NSCursor.h>
#include <AppKit/NSScreen.h>
#include <AppKit/NSWindow.h>
#include <Foundation/NSAutoreleasePool.h>

#include "WindowBackend.h"

#include <CoreFoundation/CoreFoundation.h>

namespace {
int hideCount = 0;

void applyCursor() {
  for (NSWindow* w : NSWindow::visibleWindows())
    if (auto* backend = w->backend()) backend->setCursorHidden(hideCount > 0);
}
}  // namespace

void NSCursor::hide() {
  ++hideCount;
  applyCursor();
}

void NSCursor::unhide() {
  if (hideCount > 0) --hideCount;
  applyCursor();
}

bool NSCursor::isHidden() { return hideCount > 0; }

std::shared_ptr<NSScreen> NSScreen::mainScreen() {
  if (auto* connection = kv::DisplayConnection::current()) return std::make_shared<NSScreen>(connection->screenFrame());
  return std::make_shared<NSScreen>(NSMakeRect(0, 0, 1920, 1080));
}

NSApplication* NSApplication::sharedApplication() {
  // Never destroyed: its run-loop timers must not be released after
  // CoreFoundation has gone at exit.
  static auto* app = new std::shared_ptr<NSApplication>(std::make_shared<NSApplication>());
  return app->get();
}

bool NSApplication::hasDisplay() const { return kv::DisplayConnection::current() != nullptr; }

void NSApplication::updateWindows() {
  if (auto* connection = kv::DisplayConnection::current()) connection->dispatchPending();
  for (NSWindow* w : NSWindow::visibleWindows()) w->displayIfNeeded();
  NSAutoreleasePool::drainThreadPool();
}

void NSApplication::scheduleUpdates(CFRunLoopRef runLoop) {
  if (!runLoop) return;
  for (auto& [loop, timer] : timers_)
    if (loop == runLoop && CFRunLoopTimerIsValid(timer)) return;
  CFRunLoopTimerContext context{};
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
      CFRunLoopTimerInvalidate(it->second);
      CFRelease(it->second);
      it = timers_.erase(it);
    } else {
      ++it;
    }
  }
}

void NSApplication::run() {
  if (runLoop_) return;
  runLoop_ = CFRunLoopGetCurrent();
  scheduleUpdates(runLoop_);
  CFRunLoopRun();
  runLoop_ = nullptr;
}

void NSApplication::stop(NSObject*) {
  if (runLoop_) CFRunLoopStop(runLoop_);
}
