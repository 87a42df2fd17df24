// The component entry: open constructs, close destroys, and no exception
// leaves the component.
#include <gtest/gtest.h>

#include <stdexcept>

#include "AUEffectBase.h"
#include "UnitTesting.h"

namespace {

// Opens units whose constructors or methods throw and checks which status the host gets through
// the C API. A standard exception is expected as -1, a thrown OSStatus as itself, and bad_alloc as
// the memory error. CountedUnit tracks its live objects in a static, which shows that opening
// constructs one and closing destroys it.
class CountedUnit : public AUEffectBase {
 public:
  static inline int sAlive = 0;
  explicit CountedUnit(AudioComponentInstance inInstance) : AUEffectBase(inInstance) {
    ++sAlive;
    sInstance = inInstance;
  }
  ~CountedUnit() override { --sAlive; }
  static inline AudioComponentInstance sInstance = nullptr;

  // The ID picks the kind of exception: 70000 throws a standard one, 70001 a bare OSStatus.
  OSStatus GetPropertyInfo(AudioUnitPropertyID inID, AudioUnitScope, AudioUnitElement, UInt32&, Boolean&) override {
    if (inID == 70000) throw std::runtime_error("property failed");
    if (inID == 70001) throw OSStatus(-12345);
    return kAudioUnitErr_InvalidProperty;
  }
  OSStatus ProcessBufferLists(AudioUnitRenderActionFlags&, const AudioBufferList&, AudioBufferList&, UInt32) override {
    throw std::runtime_error("render failed");
  }
};

class FailingUnit : public AUEffectBase {
 public:
  // Throws after the AUEffectBase part is complete, so that base is destroyed again during
  // unwinding.
  explicit FailingUnit(AudioComponentInstance inInstance) : AUEffectBase(inInstance) {
    throw std::runtime_error("cannot open");
  }
  OSStatus ProcessBufferLists(AudioUnitRenderActionFlags&, const AudioBufferList&, AudioBufferList&, UInt32) override {
    return noErr;
  }
};

class OutOfMemoryUnit : public FailingUnit {
 public:
  // A function try block also catches what the base constructor throws. Here it turns
  // FailingUnit's runtime_error into bad_alloc, to reach the other status.
  explicit OutOfMemoryUnit(AudioComponentInstance inInstance) try : FailingUnit(inInstance) {
  } catch (...) {
    throw std::bad_alloc();
  }
};

TEST(ComponentEntry, OpenConstructsWithTheInstanceAndCloseDestroys) {
  {
    OpenUnit<CountedUnit> unit;
    ASSERT_EQ(unit.status(), noErr);
    EXPECT_EQ(CountedUnit::sAlive, 1);
    // The constructor must have been given the very handle that the host received.
    EXPECT_EQ(CountedUnit::sInstance, static_cast<AudioUnit>(unit));
    EXPECT_EQ(AudioComponentInstanceGetComponent(unit), registeredComponent<CountedUnit>());
  }
  EXPECT_EQ(CountedUnit::sAlive, 0);
}

TEST(ComponentEntry, ConstructorExceptionsBecomeStatusesAndNoInstance) {
  // Starts as a non-null value, so the null check shows that a failed open writes to the output.
  AudioComponentInstance instance = reinterpret_cast<AudioComponentInstance>(1);
  EXPECT_EQ(AudioComponentInstanceNew(registeredComponent<FailingUnit>(), &instance), -1);
  EXPECT_EQ(instance, nullptr);
  EXPECT_EQ(AudioComponentInstanceNew(registeredComponent<OutOfMemoryUnit>(), &instance), kAudio_MemFullError);
  EXPECT_EQ(instance, nullptr);
}

TEST(ComponentEntry, MethodExceptionsStayInsideTheComponent) {
  OpenUnit<CountedUnit> unit;
  UInt32 size = 0;
  EXPECT_EQ(AudioUnitGetPropertyInfo(unit, 70000, kAudioUnitScope_Global, 0, &size, nullptr), -1);
  EXPECT_EQ(AudioUnitGetPropertyInfo(unit, 70001, kAudioUnitScope_Global, 0, &size, nullptr), -12345);

  // Without this the render would be refused as uninitialized and ProcessBufferLists, which
  // throws, would not be reached.
  ASSERT_EQ(AudioUnitInitialize(unit), noErr);
  float left[8] = {}, right[8] = {};
  StereoBufferList buffers(left, right, 8);
  AudioUnitRenderActionFlags flags = 0;
  const AudioTimeStamp time{};
  EXPECT_EQ(AudioUnitRender(unit, &flags, &time, 0, 8, buffers.list()), -1);
}

TEST(ComponentEntry, HostCallsRefuseAMissingUnit) {
  EXPECT_EQ(AudioUnitInitialize(nullptr), kAudio_ParamError);
  AudioUnitParameterValue value;
  EXPECT_EQ(AudioUnitGetParameter(nullptr, 0, kAudioUnitScope_Global, 0, &value), kAudio_ParamError);
  // Here both the component and the place for the new instance are null.
  EXPECT_EQ(AudioComponentInstanceNew(nullptr, nullptr), kAudio_ParamError);
}

}  // namespace
