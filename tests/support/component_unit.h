/*
 * Gives the component tests a fixture that loads a bundle, opens an instance for each test and
 * talks to it through Audio Unit calls alone, so what is checked is what a host would see. Helpers
 * wrap parameters, sequence records, saved state and the Cocoa view. For audio, a test calls
 * configure first, then initialises the unit itself and calls render. While rendering, the unit
 * pulls its input from supply_input, which reads the slice that render left in the fixture. Sample
 * time runs on from one render to the next.
 */
#pragma once
// Opens a built component through the Audio Unit API, as a host does, and
// renders input through it. Record is the product's sequence record layout,
// kPath the path of its bundle.

#include <AudioToolbox/AudioToolbox.h>
#include <AudioUnit/KVAudioComponent.h>
#include <CoreFoundation/CoreFoundation.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "sequence_properties.h"
#include "sequence_record.h"

// Borrows the string: the reference stays with the caller and nothing is released here.
inline std::string text(CFStringRef string) {
  char buffer[128] = {};
  CFStringGetCString(string, buffer, sizeof buffer, kCFStringEncodingUTF8);
  return buffer;
}

// The property list in the file at `path`, or null if it cannot be read.
inline CFPropertyListRef read_preset(const char* path) {
  // The caller owns the returned list and has to release it.
  std::FILE* file = std::fopen(path, "rb");
  if (!file) return nullptr;
  std::vector<uint8_t> bytes;
  // c is an int so that EOF stays distinct from a byte of 0xff.
  for (int c; (c = std::fgetc(file)) != EOF;) bytes.push_back(uint8_t(c));
  std::fclose(file);
  CFDataRef data = CFDataCreate(nullptr, bytes.data(), CFIndex(bytes.size()));
  // Gives null when the bytes are not a property list, so callers must check the result even when
  // the file exists.
  CFPropertyListRef list = CFPropertyListCreateWithData(nullptr, data, 0, nullptr, nullptr);
  CFRelease(data);
  return list;
}

// One parameter as a test expects the component to describe it.
struct ParameterRow {
  std::string name;
  AudioUnitParameterUnit unit;
  float min, max, default_value;
};

// kPath is a template argument, so it has to name a character array with static storage; a string
// literal cannot be passed directly.
template <class Record, const char* kPath>
class ComponentUnit : public ::testing::Test {
 protected:
  static AudioComponent component() {
    // A function-local static, so the bundle is loaded once for each fixture type and shared by
    // its tests. A failed load leaves null, which SetUp turns into a failure.
    static const AudioComponent loaded = [] {
      AudioComponent c = nullptr;
      KVAudioComponentLoadBundle(kPath, &c);
      return c;
    }();
    return loaded;
  }
  // Opens a further instance of the same component, for example as the target of restore_state.
  // Apart from the one SetUp keeps in unit, instances are the caller's to dispose of.
  static AudioComponentInstance open() {
    AudioComponentInstance instance = nullptr;
    EXPECT_EQ(AudioComponentInstanceNew(component(), &instance), noErr);
    return instance;
  }

  void SetUp() override {
    // A fatal failure in SetUp makes gtest skip the test body, so tests can use unit without
    // checking it. TearDown still runs, which is why it tests for null.
    ASSERT_NE(component(), nullptr);
    unit = open();
    ASSERT_NE(unit, nullptr);
  }
  void TearDown() override {
    if (unit) AudioComponentInstanceDispose(unit);
    unit = nullptr;
  }

  float parameter(AudioUnitParameterID id) {
    // Starts at -1 so that a failed read returns a fixed value and not an undefined one.
    AudioUnitParameterValue value = -1.0f;
    EXPECT_EQ(AudioUnitGetParameter(unit, id, kAudioUnitScope_Global, 0, &value), noErr);
    return value;
  }
  void set_parameter(AudioUnitParameterID id, float value) {
    ASSERT_EQ(AudioUnitSetParameter(unit, id, kAudioUnitScope_Global, 0, value, 0), noErr);
  }
  // The status goes back to the caller and is not checked here, because some tests ask for
  // parameters that must be refused. On failure the zeroed structure is returned.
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
    // On failure there is no array to read or release, so the empty list is returned with the
    // status.
    if (status != noErr) return out;
    for (CFIndex i = 0; i < CFArrayGetCount(strings); ++i)
      out.push_back(text(static_cast<CFStringRef>(CFArrayGetValueAtIndex(strings, i))));
    // The array belongs to the caller of the property, but the strings inside it are only
    // borrowed. They are copied into out before this release.
    CFRelease(strings);
    return out;
  }

  // Parameters 0 .. count - 1 are listed, readable, writable and named as
  // expected(id) has them, with its unit, range and default, and start at that
  // default; parameter `count` is not there.
  void expect_parameter_table(AudioUnitParameterID count, ParameterRow (*expected)(AudioUnitParameterID)) {
    for (AudioUnitParameterID id = 0; id < count; ++id) {
      const ParameterRow row = expected(id);
      OSStatus status;
      const auto got = info(id, status);
      ASSERT_EQ(status, noErr) << id;
      // An exact match, so an extra flag fails as well. That includes the flag that would make the
      // caller release cfNameString, which is why the name is not released below.
      EXPECT_EQ(got.flags, kAudioUnitParameterFlag_IsReadable | kAudioUnitParameterFlag_IsWritable |
                               kAudioUnitParameterFlag_HasCFNameString);
      EXPECT_EQ(std::string(got.name), row.name);
      EXPECT_EQ(text(got.cfNameString), row.name);
      EXPECT_EQ(got.unit, row.unit) << row.name;
      EXPECT_EQ(got.minValue, row.min) << row.name;
      EXPECT_EQ(got.maxValue, row.max) << row.name;
      EXPECT_EQ(got.defaultValue, row.default_value) << row.name;
      // The described default and the live value are separate things; a fresh instance must
      // actually start at the default.
      EXPECT_EQ(parameter(id), row.default_value) << row.name;
    }
    UInt32 size = 0;
    Boolean writable = false;
    ASSERT_EQ(
        AudioUnitGetPropertyInfo(unit, kAudioUnitProperty_ParameterList, kAudioUnitScope_Global, 0, &size, &writable),
        noErr);
    // The property is a plain array of ids, so its size in bytes gives the number of parameters.
    EXPECT_EQ(size, count * sizeof(AudioUnitParameterID));
    OSStatus status;
    // The first id past the end. Only the status matters here, so the returned structure is
    // dropped.
    info(count, status);
    EXPECT_EQ(status, kAudioUnitErr_InvalidParameter);
  }

  // The Cocoa view property, read-only, names the editor bundle `factory`.bundle
  // inside the component's resources and its factory class `factory`.
  void expect_cocoa_view(const char* factory) {
    UInt32 size = 0;
    // Starts as true so that the false expected below must have been written by the component.
    Boolean writable = true;
    ASSERT_EQ(AudioUnitGetPropertyInfo(unit, kAudioUnitProperty_CocoaUI, kAudioUnitScope_Global, 0, &size, &writable),
              noErr);
    // Two pointers on a 64-bit platform: the bundle's URL and a class array with a single entry.
    EXPECT_EQ(size, 16u);
    EXPECT_FALSE(writable);
    AudioUnitCocoaViewInfo view{};
    ASSERT_EQ(AudioUnitGetProperty(unit, kAudioUnitProperty_CocoaUI, kAudioUnitScope_Global, 0, &view, &size), noErr);
    // Zeroed and large enough for a full path. The URL is resolved to an absolute path before the
    // comparison, so kPath has to be absolute as well.
    UInt8 path[4096] = {};
    ASSERT_TRUE(CFURLGetFileSystemRepresentation(view.mCocoaAUViewBundleLocation, true, path, sizeof path));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(path)),
              std::string(kPath) + "/Contents/Resources/" + factory + ".bundle");
    char name[32] = {};
    ASSERT_TRUE(CFStringGetCString(view.mCocoaAUViewClass[0], name, sizeof name, kCFStringEncodingUTF8));
    EXPECT_STREQ(name, factory);
    // Both references were handed over with the view information, so they are released once the
    // checks are done.
    CFRelease(view.mCocoaAUViewBundleLocation);
    CFRelease(view.mCocoaAUViewClass[0]);
  }

  // Sequences count from 1 and their property ids follow one another: n = 1 is kSequenceProperty_1
  // itself and n = 3 is two above it. The status is returned so that a test can also check that a
  // record is refused.
  OSStatus set_sequence(unsigned n, const void* data, UInt32 size) {
    return AudioUnitSetProperty(unit, kSequenceProperty_1 + n - 1, kAudioUnitScope_Global, 0, data, size);
  }
  Record sequence(unsigned n) {
    Record record;
    UInt32 size = sizeof record;
    EXPECT_EQ(AudioUnitGetProperty(unit, kSequenceProperty_1 + n - 1, kAudioUnitScope_Global, 0, &record, &size),
              noErr);
    // The size goes in as the room available and comes back as the bytes written. It must cover
    // the whole record, or part of what is returned would be undefined.
    EXPECT_EQ(size, sizeof record);
    return record;
  }

  // The caller owns the returned property list and releases it when done.
  CFPropertyListRef save_state() {
    CFPropertyListRef state = nullptr;
    UInt32 size = sizeof state;
    EXPECT_EQ(AudioUnitGetProperty(unit, kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, &state, &size),
              noErr);
    return state;
  }
  OSStatus restore_state(CFPropertyListRef state) { return restore_state(unit, state); }
  // Static, with the target passed in, so that state saved from one instance can be loaded into
  // another. The property takes the address of the list reference, not the list's contents.
  static OSStatus restore_state(AudioComponentInstance into, CFPropertyListRef state) {
    return AudioUnitSetProperty(into, kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, &state, sizeof state);
  }

  // Stream format for `channels`, maximum frames, and the input callback.
  void configure(UInt32 channels, UInt32 max_frames, double sample_rate = 44100.0) {
    AudioStreamBasicDescription format{};
    format.mSampleRate = sample_rate;
    format.mFormatID = kAudioFormatLinearPCM;
    format.mFormatFlags = kAudioFormatFlagsNativeFloatPacked | kAudioFormatFlagIsNonInterleaved;
    // The format is non-interleaved, so a frame in one buffer is a single float, 4 bytes, however
    // many channels there are.
    format.mBytesPerPacket = format.mBytesPerFrame = sizeof(float);
    format.mFramesPerPacket = 1;
    format.mChannelsPerFrame = channels;
    format.mBitsPerChannel = 32;
    // Input and output get the same format, so the unit always runs with equal channel counts.
    for (AudioUnitScope scope : {kAudioUnitScope_Input, kAudioUnitScope_Output})
      ASSERT_EQ(AudioUnitSetProperty(unit, kAudioUnitProperty_StreamFormat, scope, 0, &format, sizeof format), noErr);
    ASSERT_EQ(AudioUnitSetProperty(unit, kAudioUnitProperty_MaximumFramesPerSlice, kAudioUnitScope_Global, 0,
                                   &max_frames, sizeof max_frames),
              noErr);
    // Passes the fixture as the callback's context, from which supply_input finds the current
    // slice. The fixture must therefore outlive any rendering.
    AURenderCallbackStruct callback{&ComponentUnit::supply_input, this};
    ASSERT_EQ(AudioUnitSetProperty(unit, kAudioUnitProperty_SetRenderCallback, kAudioUnitScope_Input, 0, &callback,
                                   sizeof callback),
              noErr);
    // Set last: if a call above fails, render keeps its old channel count.
    channel_count = channels;
  }

  // Renders one slice of input[c][0 .. frames - 1] per channel.
  std::vector<std::vector<float>> render(const std::vector<std::vector<float>>& input) {
    // The pointer is valid only during this call and is cleared afterwards, so later renders fall
    // back to the constant input. The input needs one vector for each channel, all as long as the
    // first, because the frame count is taken from that one.
    slice_input = &input;
    auto out = render(UInt32(input[0].size()));
    slice_input = nullptr;
    return out;
  }
  // One slice of `value` on every channel.
  std::vector<std::vector<float>> render_constant(float value, UInt32 frames) {
    return render(std::vector<std::vector<float>>(channel_count, std::vector<float>(frames, value)));
  }
  // Renders `frames` of the input given to render(input), or else of
  // constant input: 1 on the first channel, 0.5 on the others.
  std::vector<std::vector<float>> render(UInt32 frames) {
    std::vector<std::vector<float>> out(channel_count, std::vector<float>(frames));
    // AudioBufferList already contains one AudioBuffer, so adding channel_count more leaves room
    // for one extra: three buffers for two channels.
    std::vector<std::byte> storage(sizeof(AudioBufferList) + channel_count * sizeof(AudioBuffer));
    auto* list = reinterpret_cast<AudioBufferList*>(storage.data());
    list->mNumberBuffers = channel_count;
    // One buffer for each channel, pointing straight into out, so the rendered samples land in the
    // vectors that are returned.
    for (UInt32 c = 0; c < channel_count; ++c) list->mBuffers[c] = {1, UInt32(frames * sizeof(float)), out[c].data()};
    AudioUnitRenderActionFlags flags = 0;
    AudioTimeStamp time{};
    // Each slice starts where the previous one ended: after a first slice of 100 frames the next
    // is stamped 100. Without this the unit would see time stand still between renders.
    time.mSampleTime = rendered;
    time.mFlags = kAudioTimeStampSampleTimeValid;
    EXPECT_EQ(AudioUnitRender(unit, &flags, &time, 0, frames, list), noErr);
    rendered += frames;
    return out;
  }

  // Static because the Audio Unit API takes a plain function pointer; self carries the fixture. It
  // runs inside AudioUnitRender and may be called with fewer frames than the slice, always from
  // the start of the input.
  static OSStatus supply_input(void* self, AudioUnitRenderActionFlags*, const AudioTimeStamp*, UInt32, UInt32 frames,
                               AudioBufferList* data) {
    const auto* input = static_cast<ComponentUnit*>(self)->slice_input;
    for (UInt32 c = 0; c < data->mNumberBuffers; ++c) {
      auto* samples = static_cast<float*>(data->mBuffers[c].mData);
      if (input)
        std::copy_n((*input)[c].data(), frames, samples);
      else
        std::fill_n(samples, frames, c == 0 ? 1.0f : 0.5f);
    }
    return noErr;
  }

  AudioComponentInstance unit = nullptr;
  // The default holds until configure sets another count, and it decides how many buffers render
  // hands over.
  UInt32 channel_count = 2;
  double rendered = 0.0;
  // Null selects the constant input in supply_input. Otherwise it points at vectors owned by
  // whoever called render.
  const std::vector<std::vector<float>>* slice_input = nullptr;
};
