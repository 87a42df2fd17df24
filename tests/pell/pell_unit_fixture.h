#pragma once
// Opens the built Pell component through the Audio Unit API, as a host does,
// and renders constant input through it (1 on the left, 0.5 on the right).

#include <AudioToolbox/AudioToolbox.h>
#include <AudioUnit/KVAudioComponent.h>
#include <CoreFoundation/CoreFoundation.h>
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "sequence_properties.h"
#include "sequence_record.h"

inline std::string text(CFStringRef string) {
  char buffer[128] = {};
  CFStringGetCString(string, buffer, sizeof buffer, kCFStringEncodingUTF8);
  return buffer;
}

class PellUnit : public ::testing::Test {
 protected:
  static AudioComponent component() {
    static const AudioComponent loaded = [] {
      AudioComponent c = nullptr;
      KVAudioComponentLoadBundle(KV_PELL_COMPONENT_PATH, &c);
      return c;
    }();
    return loaded;
  }
  static AudioComponentInstance open() {
    AudioComponentInstance instance = nullptr;
    EXPECT_EQ(AudioComponentInstanceNew(component(), &instance), noErr);
    return instance;
  }

  void SetUp() override {
    ASSERT_NE(component(), nullptr);
    unit = open();
    ASSERT_NE(unit, nullptr);
  }
  void TearDown() override {
    if (unit) AudioComponentInstanceDispose(unit);
  }

  float parameter(AudioUnitParameterID id) {
    AudioUnitParameterValue value = -1.0f;
    EXPECT_EQ(AudioUnitGetParameter(unit, id, kAudioUnitScope_Global, 0, &value), noErr);
    return value;
  }
  void set_parameter(AudioUnitParameterID id, float value) {
    ASSERT_EQ(AudioUnitSetParameter(unit, id, kAudioUnitScope_Global, 0, value, 0), noErr);
  }
  AudioUnitParameterInfo info(AudioUnitParameterID id, OSStatus& status,
                              AudioUnitScope scope = kAudioUnitScope_Global) {
    AudioUnitParameterInfo result{};
    UInt32 size = sizeof result;
    status = AudioUnitGetProperty(unit, kAudioUnitProperty_ParameterInfo, scope, id, &result, &size);
    return result;
  }
  std::vector<std::string> value_strings(AudioUnitParameterID id, OSStatus& status) {
    CFArrayRef strings = nullptr;
    UInt32 size = sizeof strings;
    status = AudioUnitGetProperty(unit, kAudioUnitProperty_ParameterValueStrings, kAudioUnitScope_Global, id, &strings,
                                  &size);
    std::vector<std::string> out;
    if (status != noErr) return out;
    for (CFIndex i = 0; i < CFArrayGetCount(strings); ++i)
      out.push_back(text(static_cast<CFStringRef>(CFArrayGetValueAtIndex(strings, i))));
    CFRelease(strings);
    return out;
  }
  CFPropertyListRef save_state() {
    CFPropertyListRef state = nullptr;
    UInt32 size = sizeof state;
    EXPECT_EQ(AudioUnitGetProperty(unit, kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, &state, &size),
              noErr);
    return state;
  }
  static OSStatus restore_state(AudioComponentInstance into, CFPropertyListRef state) {
    return AudioUnitSetProperty(into, kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, &state, sizeof state);
  }

  // Stereo at 44.1 kHz, input 1 on the left and 0.5 on the right.
  void configure(UInt32 max_frames = 512) {
    AudioStreamBasicDescription format{};
    format.mSampleRate = 44100.0;
    format.mFormatID = kAudioFormatLinearPCM;
    format.mFormatFlags = kAudioFormatFlagsNativeFloatPacked | kAudioFormatFlagIsNonInterleaved;
    format.mBytesPerPacket = format.mBytesPerFrame = sizeof(float);
    format.mFramesPerPacket = 1;
    format.mChannelsPerFrame = 2;
    format.mBitsPerChannel = 32;
    for (AudioUnitScope scope : {kAudioUnitScope_Input, kAudioUnitScope_Output})
      ASSERT_EQ(AudioUnitSetProperty(unit, kAudioUnitProperty_StreamFormat, scope, 0, &format, sizeof format), noErr);
    ASSERT_EQ(AudioUnitSetProperty(unit, kAudioUnitProperty_MaximumFramesPerSlice, kAudioUnitScope_Global, 0,
                                   &max_frames, sizeof max_frames),
              noErr);
    AURenderCallbackStruct callback{&PellUnit::supply_input, nullptr};
    ASSERT_EQ(AudioUnitSetProperty(unit, kAudioUnitProperty_SetRenderCallback, kAudioUnitScope_Input, 0, &callback,
                                   sizeof callback),
              noErr);
  }
  // One slice: the left and the right output.
  std::array<std::vector<float>, 2> render(UInt32 frames) {
    std::array<std::vector<float>, 2> out{std::vector<float>(frames), std::vector<float>(frames)};
    auto& [left, right] = out;
    std::vector<std::byte> storage(sizeof(AudioBufferList) + 2 * sizeof(AudioBuffer));
    auto* list = reinterpret_cast<AudioBufferList*>(storage.data());
    list->mNumberBuffers = 2;
    list->mBuffers[0] = {1, UInt32(frames * sizeof(float)), left.data()};
    list->mBuffers[1] = {1, UInt32(frames * sizeof(float)), right.data()};
    AudioUnitRenderActionFlags flags = 0;
    AudioTimeStamp time{};
    time.mSampleTime = rendered;
    time.mFlags = kAudioTimeStampSampleTimeValid;
    EXPECT_EQ(AudioUnitRender(unit, &flags, &time, 0, frames, list), noErr);
    rendered += frames;
    return out;
  }
  static OSStatus supply_input(void*, AudioUnitRenderActionFlags*, const AudioTimeStamp*, UInt32, UInt32 frames,
                               AudioBufferList* data) {
    for (UInt32 c = 0; c < data->mNumberBuffers; ++c) {
      auto* samples = static_cast<float*>(data->mBuffers[c].mData);
      for (UInt32 j = 0; j < frames; ++j) samples[j] = c == 0 ? 1.0f : 0.5f;
    }
    return noErr;
  }

  AudioComponentInstance unit = nullptr;
  double rendered = 0.0;
};
