#pragma once
// Opens the built VixV2 component through the Audio Unit API, as a host does,
// and renders the input the test gives it.

#include <AudioToolbox/AudioToolbox.h>
#include <AudioUnit/KVAudioComponent.h>
#include <CoreFoundation/CoreFoundation.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "sequence_properties.h"
#include "sequence_record.h"

class VixUnit : public ::testing::Test {
 protected:
  static AudioComponent component() {
    static const AudioComponent loaded = [] {
      AudioComponent c = nullptr;
      KVAudioComponentLoadBundle(KV_VIXV2_COMPONENT_PATH, &c);
      return c;
    }();
    return loaded;
  }

  void SetUp() override {
    ASSERT_NE(component(), nullptr);
    ASSERT_EQ(AudioComponentInstanceNew(component(), &unit), noErr);
  }
  void TearDown() override {
    if (unit) AudioComponentInstanceDispose(unit);
    unit = nullptr;
  }

  float parameter(AudioUnitParameterID id) {
    AudioUnitParameterValue value = -1.0f;
    EXPECT_EQ(AudioUnitGetParameter(unit, id, kAudioUnitScope_Global, 0, &value), noErr);
    return value;
  }
  void set_parameter(AudioUnitParameterID id, float value) {
    ASSERT_EQ(AudioUnitSetParameter(unit, id, kAudioUnitScope_Global, 0, value, 0), noErr);
  }
  OSStatus set_sequence(unsigned n, const void* data, UInt32 size) {
    return AudioUnitSetProperty(unit, kSequenceProperty_1 + n - 1, kAudioUnitScope_Global, 0, data, size);
  }
  _KV_Vix_Bezier_Sequence sequence(unsigned n) {
    _KV_Vix_Bezier_Sequence record;
    UInt32 size = sizeof record;
    EXPECT_EQ(AudioUnitGetProperty(unit, kSequenceProperty_1 + n - 1, kAudioUnitScope_Global, 0, &record, &size),
              noErr);
    EXPECT_EQ(size, sizeof record);
    return record;
  }
  CFPropertyListRef save_state() {
    CFPropertyListRef state = nullptr;
    UInt32 size = sizeof state;
    EXPECT_EQ(AudioUnitGetProperty(unit, kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, &state, &size),
              noErr);
    return state;
  }
  OSStatus restore_state(CFPropertyListRef state) {
    return AudioUnitSetProperty(unit, kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, &state, sizeof state);
  }

  // Stream format for `channels`, maximum frames, and the input callback.
  void configure(UInt32 channels, UInt32 max_frames, double sample_rate = 44100.0) {
    AudioStreamBasicDescription format{};
    format.mSampleRate = sample_rate;
    format.mFormatID = kAudioFormatLinearPCM;
    format.mFormatFlags = kAudioFormatFlagsNativeFloatPacked | kAudioFormatFlagIsNonInterleaved;
    format.mBytesPerPacket = format.mBytesPerFrame = sizeof(float);
    format.mFramesPerPacket = 1;
    format.mChannelsPerFrame = channels;
    format.mBitsPerChannel = 32;
    for (AudioUnitScope scope : {kAudioUnitScope_Input, kAudioUnitScope_Output})
      ASSERT_EQ(AudioUnitSetProperty(unit, kAudioUnitProperty_StreamFormat, scope, 0, &format, sizeof format), noErr);
    ASSERT_EQ(AudioUnitSetProperty(unit, kAudioUnitProperty_MaximumFramesPerSlice, kAudioUnitScope_Global, 0,
                                   &max_frames, sizeof max_frames),
              noErr);
    AURenderCallbackStruct callback{&VixUnit::supply_input, this};
    ASSERT_EQ(AudioUnitSetProperty(unit, kAudioUnitProperty_SetRenderCallback, kAudioUnitScope_Input, 0, &callback,
                                   sizeof callback),
              noErr);
    channel_count = channels;
  }

  // Renders one slice of input[c][0 .. frames - 1] per channel.
  std::vector<std::vector<float>> render(const std::vector<std::vector<float>>& input) {
    slice_input = &input;
    const auto frames = UInt32(input[0].size());
    std::vector<std::vector<float>> out(channel_count, std::vector<float>(frames));
    std::vector<std::byte> storage(sizeof(AudioBufferList) + channel_count * sizeof(AudioBuffer));
    auto* list = reinterpret_cast<AudioBufferList*>(storage.data());
    list->mNumberBuffers = channel_count;
    for (UInt32 c = 0; c < channel_count; ++c) list->mBuffers[c] = {1, UInt32(frames * sizeof(float)), out[c].data()};
    AudioUnitRenderActionFlags flags = 0;
    AudioTimeStamp time{};
    time.mSampleTime = rendered;
    time.mFlags = kAudioTimeStampSampleTimeValid;
    EXPECT_EQ(AudioUnitRender(unit, &flags, &time, 0, frames, list), noErr);
    rendered += frames;
    return out;
  }
  // One slice of `value` on every channel.
  std::vector<std::vector<float>> render_constant(float value, UInt32 frames) {
    return render(std::vector<std::vector<float>>(channel_count, std::vector<float>(frames, value)));
  }

  static OSStatus supply_input(void* self, AudioUnitRenderActionFlags*, const AudioTimeStamp*, UInt32, UInt32 frames,
                               AudioBufferList* data) {
    const auto& input = *static_cast<VixUnit*>(self)->slice_input;
    for (UInt32 c = 0; c < data->mNumberBuffers; ++c)
      std::copy_n(input[c].data(), frames, static_cast<float*>(data->mBuffers[c].mData));
    return noErr;
  }

  AudioComponentInstance unit = nullptr;
  UInt32 channel_count = 2;
  double rendered = 0.0;
  const std::vector<std::vector<float>>* slice_input = nullptr;
};
