#pragma once
// Autorelease pools nest per thread; draining one releases every reference it
// was given. The run loop drains its own pool after each pass.
#include <Foundation/NSObject.h>
#include <vector>

class NSAutoreleasePool {
 public:
  NSAutoreleasePool();
  ~NSAutoreleasePool();
  NSAutoreleasePool(const NSAutoreleasePool&) = delete;
  NSAutoreleasePool& operator=(const NSAutoreleasePool&) = delete;

  void drain();
  static void addObject(std::shared_ptr<NSObject> object);
  // Drains the thread's outermost pool, which the run loop owns.
  static void drainThreadPool();

 private:
  std::vector<std::shared_ptr<NSObject>> objects_;
  NSAutoreleasePool* outer_;
};
