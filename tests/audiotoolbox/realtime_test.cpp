// The render thread's calls allocate nothing: rendering, and posting an
// event to a listener.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "KVTestGain.h"
#include "UnitTesting.h"

// Sanitizers bring their own allocator; the count is taken without them.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define KV_COUNT_ALLOCATIONS 0
#else
// Replaces the program's global new and delete with versions that count allocations while a
// thread-local flag is set, then checks that the count stays at zero across two renders and one
// event posting. The test raises the flag just around those calls and lowers it for the setup
// between them. The calls are made on the test's own thread, since another thread would have its
// own flag and count.
#define KV_COUNT_ALLOCATIONS 1
#endif

namespace {

thread_local bool tCounting = false;
// Not reset between the two counted stretches, so one check at the end covers both.
thread_local int tAllocations = 0;

#if KV_COUNT_ALLOCATIONS
[[gnu::noinline]] void* allocate(std::size_t inSize) {
  if (tCounting) ++tAllocations;
  // malloc may return null for a size of 0, which would look like a failure here; asking for 1
  // byte avoids that.
  if (void* memory = std::malloc(inSize != 0 ? inSize : 1)) return memory;
  throw std::bad_alloc();
}
[[gnu::noinline]] void release(void* inMemory) noexcept { std::free(inMemory); }
#endif

}  // namespace

#if KV_COUNT_ALLOCATIONS
void* operator new(std::size_t inSize) { return allocate(inSize); }
void* operator new[](std::size_t inSize) { return allocate(inSize); }
// The memory comes from malloc, so the delete forms have to be replaced along with new and hand it
// to free.
void operator delete(void* inMemory) noexcept { release(inMemory); }
void operator delete[](void* inMemory) noexcept { release(inMemory); }
void operator delete(void* inMemory, std::size_t) noexcept { release(inMemory); }
void operator delete[](void* inMemory, std::size_t) noexcept { release(inMemory); }
#endif

namespace {

// Needed to create the listener; the test does not run the run loop, so it is not called.
void ignore(void*, void*, const AudioUnitEvent*, UInt64, AudioUnitParameterValue) {}

OSStatus silence(void*, AudioUnitRenderActionFlags*, const AudioTimeStamp*, UInt32, UInt32, AudioBufferList*) {
  return noErr;
}

TEST(RealTime, RenderingAndPostingEventsAllocateNothing) {
  if (!KV_COUNT_ALLOCATIONS) GTEST_SKIP() << "allocations are not counted under sanitizers";
  OpenUnit<KVTestGain> unit;
  AUEventListenerRef listener = nullptr;
  ASSERT_EQ(
      AUEventListenerCreate(&ignore, nullptr, CFRunLoopGetCurrent(), kCFRunLoopDefaultMode, 0.05f, 0.05f, &listener),
      noErr);
  AudioUnitEvent event{};
  event.mEventType = kAudioUnitEvent_ParameterValueChange;
  event.mArgument.mParameter = {unit, kKVTestGainParam_Gain, kAudioUnitScope_Global, 0};
  // Gives the posting a subscriber, so that AUEventListenerNotify has something to queue.
  ASSERT_EQ(AUEventListenerAddEventType(listener, nullptr, &event), noErr);
  ASSERT_EQ(AudioUnitInitialize(unit), noErr);

  float left[256] = {}, right[256] = {};
  StereoBufferList buffers(left, right, 256);
  AudioUnitRenderActionFlags flags = 0;
  const AudioTimeStamp time{};
  const AURenderCallbackStruct callback{&silence, nullptr};

  // Statuses are kept in locals and checked after counting ends, because the test macros may
  // allocate themselves.
  tCounting = true;
  const OSStatus inPlace = AudioUnitRender(unit, &flags, &time, 0, 256, buffers.list());
  const OSStatus posted = AUEventListenerNotify(nullptr, nullptr, &event);
  tCounting = false;
  // Setting the callback may allocate, so it happens outside the counted stretches. It sends the
  // second render through the input pull, which the first one did without.
  ASSERT_EQ(AudioUnitSetProperty(unit, kAudioUnitProperty_SetRenderCallback, kAudioUnitScope_Input, 0, &callback,
                                 sizeof callback),
            noErr);
  tCounting = true;
  const OSStatus pulled = AudioUnitRender(unit, &flags, &time, 0, 256, buffers.list());
  tCounting = false;

  EXPECT_EQ(inPlace, noErr);
  EXPECT_EQ(posted, noErr);
  EXPECT_EQ(pulled, noErr);
  EXPECT_EQ(tAllocations, 0);
  AUListenerDispose(listener);
}

}  // namespace
