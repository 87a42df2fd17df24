// Property dispatch: sizes and buffers, the standard answers, the
// subclass's own properties, and the listeners after a change.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "KVTestGain.h"
#include "UnitTesting.h"

namespace {

// Layouts hosts and effects exchange by value.
static_assert(sizeof(void*) != 8 || sizeof(AudioUnitCocoaViewInfo) == 16);
// Two 16-bit channel counts without padding; the SupportedNumChannels sizes below count in these
// units.
static_assert(sizeof(AUChannelInfo) == 4);
// One user data pointer and four procedure pointers, so a size of two pointers ends right after
// beatAndTempoProc.
static_assert(sizeof(HostCallbackInfo) == 5 * sizeof(void*));

class Properties : public ::testing::Test {
 protected:
  OpenUnit<KVTestGain> unit;
};

// Every row goes through a size query, a get without a buffer, a get one byte short and a get with
// eight bytes to spare, and the reported size must agree throughout.
TEST_F(Properties, ABufferSmallerThanTheValueIsRefusedUntouched) {
  struct Case {
    AudioUnitPropertyID id;
    AudioUnitScope scope;
    UInt32 size;
  };
  // KVTestGain has two parameters and two channel layouts, which gives the factors of 2 for the
  // parameter list and the channel infos.
  const Case cases[] = {
      {kAudioUnitProperty_StreamFormat, kAudioUnitScope_Input, sizeof(AudioStreamBasicDescription)},
      {kAudioUnitProperty_SampleRate, kAudioUnitScope_Output, sizeof(Float64)},
      {kAudioUnitProperty_MaximumFramesPerSlice, kAudioUnitScope_Global, sizeof(UInt32)},
      {kAudioUnitProperty_ParameterList, kAudioUnitScope_Global, 2 * sizeof(AudioUnitParameterID)},
      {kAudioUnitProperty_SupportedNumChannels, kAudioUnitScope_Global, 2 * sizeof(AUChannelInfo)},
      {kKVTestGainProperty_Label, kAudioUnitScope_Global, kKVTestGainLabelSize},
  };
  for (const Case& c : cases) {
    UInt32 size = 0;
    Boolean writable = false;
    ASSERT_EQ(AudioUnitGetPropertyInfo(unit, c.id, c.scope, 0, &size, &writable), noErr) << c.id;
    EXPECT_EQ(size, c.size) << c.id;
    // With a null buffer the call only asks for the size, so a size of 0 on entry is no error
    // here.
    size = 0;
    ASSERT_EQ(AudioUnitGetProperty(unit, c.id, c.scope, 0, nullptr, &size), noErr) << c.id;
    EXPECT_EQ(size, c.size) << c.id;

    // The eight extra bytes are guards. For the 32-byte label the buffer has 40 bytes, and 32 to
    // 39 must still hold 0xA5 after a full get.
    std::vector<UInt8> buffer(c.size + 8, 0xA5);
    // One byte short must fail as a whole: no partial copy, and the caller's size stays as passed.
    size = c.size - 1;
    EXPECT_EQ(AudioUnitGetProperty(unit, c.id, c.scope, 0, buffer.data(), &size), kAudio_ParamError) << c.id;
    EXPECT_EQ(size, c.size - 1);
    for (UInt8 byte : buffer) ASSERT_EQ(byte, 0xA5) << c.id;

    // A larger buffer is accepted, and the size comes back cut to the bytes really written.
    size = c.size + 8;
    EXPECT_EQ(AudioUnitGetProperty(unit, c.id, c.scope, 0, buffer.data(), &size), noErr) << c.id;
    EXPECT_EQ(size, c.size) << c.id;
    for (UInt32 i = c.size; i < c.size + 8; ++i) ASSERT_EQ(buffer[i], 0xA5) << c.id;
  }
}

TEST_F(Properties, UnknownReadOnlyAndShortValuesAreRefused) {
  UInt32 size = 0;
  EXPECT_EQ(AudioUnitGetPropertyInfo(unit, 64999, kAudioUnitScope_Global, 0, &size, nullptr),
            kAudioUnitErr_InvalidProperty);
  // A standard property that this effect does not offer gets the same answer as an unknown ID.
  EXPECT_EQ(AudioUnitGetPropertyInfo(unit, kAudioUnitProperty_CocoaUI, kAudioUnitScope_Global, 0, &size, nullptr),
            kAudioUnitErr_InvalidProperty);
  // Input has only element 0, so the element is wrong while property and scope are right. The
  // latency query after it has the scope wrong instead, since latency is answered in global scope.
  EXPECT_EQ(AudioUnitGetPropertyInfo(unit, kAudioUnitProperty_StreamFormat, kAudioUnitScope_Input, 1, &size, nullptr),
            kAudioUnitErr_InvalidElement);
  EXPECT_EQ(AudioUnitGetPropertyInfo(unit, kAudioUnitProperty_Latency, kAudioUnitScope_Input, 0, &size, nullptr),
            kAudioUnitErr_InvalidScope);

  // Size and scope are right for latency, which leaves its being read-only as the reason for the
  // refusal.
  const Float64 latency = 1;
  EXPECT_EQ(AudioUnitSetProperty(unit, kAudioUnitProperty_Latency, kAudioUnitScope_Global, 0, &latency, sizeof latency),
            kAudioUnitErr_PropertyNotWritable);

  // A full-size set comes first, so the short one has a known value to leave alone. The literal
  // "short" has 6 bytes with its terminator, far below the 32 required.
  char label[kKVTestGainLabelSize] = "first";
  ASSERT_EQ(AudioUnitSetProperty(unit, kKVTestGainProperty_Label, kAudioUnitScope_Global, 0, label, sizeof label),
            noErr);
  EXPECT_EQ(AudioUnitSetProperty(unit, kKVTestGainProperty_Label, kAudioUnitScope_Global, 0, "short", 6),
            kAudioUnitErr_InvalidPropertyValue);
  char stored[kKVTestGainLabelSize] = {};
  size = sizeof stored;
  ASSERT_EQ(AudioUnitGetProperty(unit, kKVTestGainProperty_Label, kAudioUnitScope_Global, 0, stored, &size), noErr);
  EXPECT_STREQ(stored, "first");
}

TEST_F(Properties, ParameterInfoArrivesZeroFilled) {
  AudioUnitParameterInfo info;
  // KVTestGain::GetParameterInfo never writes unitName or clumpID. They read as null and 0 only if
  // the structure is cleared before that method is called.
  std::memset(&info, 0xA5, sizeof info);
  UInt32 size = sizeof info;
  // ParameterInfo takes the parameter ID in the element argument, which is why the gain's ID
  // stands there and why 7 below means an unknown parameter.
  ASSERT_EQ(AudioUnitGetProperty(unit, kAudioUnitProperty_ParameterInfo, kAudioUnitScope_Global, kKVTestGainParam_Gain,
                                 &info, &size),
            noErr);
  EXPECT_STREQ(info.name, "Gain");
  EXPECT_EQ(info.unitName, nullptr);
  EXPECT_EQ(info.clumpID, 0u);
  EXPECT_EQ(info.unit, UInt32(kAudioUnitParameterUnit_LinearGain));
  EXPECT_EQ(info.maxValue, 2.0f);
  EXPECT_NE(info.flags & kAudioUnitParameterFlag_HasCFNameString, 0u);
  EXPECT_EQ(AudioUnitGetProperty(unit, kAudioUnitProperty_ParameterInfo, kAudioUnitScope_Global, 7, &info, &size),
            kAudioUnitErr_InvalidParameter);
}

TEST_F(Properties, ValueStringsAndChannelsComeFromTheSubclass) {
  CFArrayRef strings = nullptr;
  UInt32 size = sizeof strings;
  ASSERT_EQ(AudioUnitGetProperty(unit, kAudioUnitProperty_ParameterValueStrings, kAudioUnitScope_Global,
                                 kKVTestGainParam_Mode, &strings, &size),
            noErr);
  ASSERT_NE(strings, nullptr);
  EXPECT_EQ(CFArrayGetCount(strings), 3);
  char text[16] = {};
  // Index 2 matches Mode value 2. The string is borrowed from the array and must be read before
  // the array is released.
  CFStringGetCString(static_cast<CFStringRef>(CFArrayGetValueAtIndex(strings, 2)), text, sizeof text,
                     kCFStringEncodingUTF8);
  EXPECT_STREQ(text, "Mute");
  // GetParameterValueStrings creates a new array for each request, and the caller owns it.
  CFRelease(strings);
  // Gain has no named values, so the property counts as absent for it; the released array in
  // strings is not read again.
  EXPECT_EQ(AudioUnitGetProperty(unit, kAudioUnitProperty_ParameterValueStrings, kAudioUnitScope_Global,
                                 kKVTestGainParam_Gain, &strings, &size),
            kAudioUnitErr_InvalidProperty);

  // Filled from kChannels in KVTestGain.cpp; the second entry is the stereo pair.
  AUChannelInfo channels[2] = {};
  size = sizeof channels;
  ASSERT_EQ(
      AudioUnitGetProperty(unit, kAudioUnitProperty_SupportedNumChannels, kAudioUnitScope_Global, 0, channels, &size),
      noErr);
  EXPECT_EQ(channels[1].inChannels, 2);
  EXPECT_EQ(channels[1].outChannels, 2);
}

// One notification. The listener number tells the two callbacks apart, since both are registered
// with null user data.
struct Heard {
  AudioUnitPropertyID id;
  AudioUnitScope scope;
  int listener;
};

// Log shared by both callbacks. It outlives a single test run, so the test clears it before adding
// listeners.
std::vector<Heard> gHeard;

void first(void*, AudioUnit, AudioUnitPropertyID inID, AudioUnitScope inScope, AudioUnitElement) {
  gHeard.push_back({inID, inScope, 1});
}
void second(void*, AudioUnit, AudioUnitPropertyID inID, AudioUnitScope inScope, AudioUnitElement) {
  gHeard.push_back({inID, inScope, 2});
}

TEST_F(Properties, ListenersHearEverySuccessfulSetInTheOrderTheyWereAdded) {
  gHeard.clear();
  ASSERT_EQ(AudioUnitAddPropertyListener(unit, kKVTestGainProperty_Label, &first, nullptr), noErr);
  ASSERT_EQ(AudioUnitAddPropertyListener(unit, kKVTestGainProperty_Label, &second, nullptr), noErr);
  // The stream format gets only the first listener, so a format change must add one entry where a
  // label change adds two.
  ASSERT_EQ(AudioUnitAddPropertyListener(unit, kAudioUnitProperty_StreamFormat, &first, nullptr), noErr);

  char label[kKVTestGainLabelSize] = "x";
  ASSERT_EQ(AudioUnitSetProperty(unit, kKVTestGainProperty_Label, kAudioUnitScope_Global, 0, label, sizeof label),
            noErr);
  ASSERT_EQ(gHeard.size(), 2u);
  EXPECT_EQ(gHeard[0].listener, 1);
  EXPECT_EQ(gHeard[1].listener, 2);

  // A refused set is not a change.
  EXPECT_NE(AudioUnitSetProperty(unit, kKVTestGainProperty_Label, kAudioUnitScope_Global, 0, label, 1), noErr);
  // Three channels fit neither the mono nor the stereo layout, so the format is refused and the
  // log stays at two entries.
  EXPECT_EQ(setFormat(unit, kAudioUnitScope_Input, floatFormat(44100, 3)), kAudioUnitErr_FormatNotSupported);
  EXPECT_EQ(gHeard.size(), 2u);

  // Mono is a supported layout, so this set succeeds and is heard once, as entry 2.
  ASSERT_EQ(setFormat(unit, kAudioUnitScope_Input, floatFormat(44100, 1)), noErr);
  ASSERT_EQ(gHeard.size(), 3u);
  EXPECT_EQ(gHeard[2].id, AudioUnitPropertyID(kAudioUnitProperty_StreamFormat));
  EXPECT_EQ(gHeard[2].scope, AudioUnitScope(kAudioUnitScope_Input));

  // The property, the callback and the user data together name the registration to remove. After
  // it a label set adds one entry, from 3 to 4, not two.
  ASSERT_EQ(AudioUnitRemovePropertyListenerWithUserData(unit, kKVTestGainProperty_Label, &first, nullptr), noErr);
  ASSERT_EQ(AudioUnitSetProperty(unit, kKVTestGainProperty_Label, kAudioUnitScope_Global, 0, label, sizeof label),
            noErr);
  ASSERT_EQ(gHeard.size(), 4u);
  EXPECT_EQ(gHeard[3].listener, 2);
}

// Reads the tempo through the user data pointer, so 133 can only arrive if the unit kept that
// pointer together with this callback.
OSStatus hostTempo(void* inUserData, Float64* outBeat, Float64* outTempo) {
  *outBeat = 0;
  *outTempo = *static_cast<Float64*>(inUserData);
  return noErr;
}

TEST_F(Properties, HostCallbacksReachTheUnitAlsoFromAShorterStructure) {
  Float64 tempo = 133;
  const HostCallbackInfo callbacks{&tempo, &hostTempo, nullptr, nullptr, nullptr};
  // The size covers hostUserData and beatAndTempoProc only, 16 bytes with 8-byte pointers. The
  // unit must accept the short structure and still be able to call the tempo callback.
  ASSERT_EQ(AudioUnitSetProperty(unit, kAudioUnitProperty_HostCallbacks, kAudioUnitScope_Global, 0, &callbacks,
                                 2 * sizeof(void*)),
            noErr);
  // KVTestGain asks the host for its tempo while rendering, so the unit must be initialized and
  // render once before the property can read 133. Until then it reads 0.
  ASSERT_EQ(AudioUnitInitialize(unit), noErr);
  float left[4] = {}, right[4] = {};
  StereoBufferList buffers(left, right, 4);
  AudioUnitRenderActionFlags flags = 0;
  const AudioTimeStamp time{};
  ASSERT_EQ(AudioUnitRender(unit, &flags, &time, 0, 4, buffers.list()), noErr);
  Float64 seen = 0;
  UInt32 size = sizeof seen;
  ASSERT_EQ(AudioUnitGetProperty(unit, kKVTestGainProperty_HostTempo, kAudioUnitScope_Global, 0, &seen, &size), noErr);
  EXPECT_EQ(seen, 133.0);
}

}  // namespace
