#include <Foundation/NSAutoreleasePool.h>
#include <Foundation/NSObject.h>

#include <cstdio>
#include <cxxabi.h>

std::string NSObject::description() const {
  int status = 0;
  char* name = abi::__cxa_demangle(typeid(*this).name(), nullptr, nullptr, &status);
  std::string text = status == 0 && name ? name : typeid(*this).name();
  std::free(name);
  char address[32];
  std::snprintf(address, sizeof address, ": %p", static_cast<const void*>(this));
  return "<" + text + address + ">";
}

NSObject* NSObject::autorelease() {
  if (auto self = weak_from_this().lock()) NSAutoreleasePool::addObject(std::move(self));
  return this;
}

namespace {
thread_local NSAutoreleasePool* innermost = nullptr;
}

NSAutoreleasePool::NSAutoreleasePool() : outer_(innermost) { innermost = this; }

NSAutoreleasePool::~NSAutoreleasePool() {
  drain();
  innermost = outer_;
}

void NSAutoreleasePool::drain() {
  // Releasing may autorelease more objects into this pool: loop until empty.
  while (!objects_.empty()) {
    std::vector<std::shared_ptr<NSObject>> batch;
    batch.swap(objects_);
  }
}

void NSAutoreleasePool::addObject(std::shared_ptr<NSObject> object) {
  if (!innermost) {
    // A thread without a pool of its own gets one that lives as long as
    // the thread; the run loop drains it after each pass.
    thread_local NSAutoreleasePool threadPool;
    (void)threadPool;
  }
  innermost->objects_.push_back(std::move(object));
}

void NSAutoreleasePool::drainThreadPool() {
  NSAutoreleasePool* pool = innermost;
  while (pool && pool->outer_) pool = pool->outer_;
  if (pool) pool->drain();
}
