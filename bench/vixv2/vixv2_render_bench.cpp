// VixV2's render through the Audio Unit API, stereo in 512-frame slices at 48
// and 96 kHz, reported as ns per frame and times real time: Filter X on (two
// stages in every slot), every LFO running at full depth, every slot on a
// Constant sequence; and the same after ten seconds of silence (a slowdown
// there would point at denormals).
#include <AudioToolbox/AudioToolbox.h>
#include <AudioUnit/KVAudioComponent.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <vector>

#include "vix_slot_stage.h"

namespace {

constexpr UInt32 kMaxFrames = 512;

class VixV2_Render {
 public:
  explicit VixV2_Render(double rate) : rate(rate) {
    AudioComponent component = nullptr;
    if (KVAudioComponentLoadBundle(KV_VIXV2_COMPONENT_PATH, &component) != noErr ||
        AudioComponentInstanceNew(component, &unit) != noErr) {
      std::fprintf(stderr, "cannot open %s\n", KV_VIXV2_COMPONENT_PATH);
      unit = nullptr;
      return;
    }
    AudioStreamBasicDescription format{};
    format.mSampleRate = rate;
    format.mFormatID = kAudioFormatLinearPCM;
    format.mFormatFlags = kAudioFormatFlagsNativeFloatPacked | kAudioFormatFlagIsNonInterleaved;
    format.mBytesPerPacket = format.mBytesPerFrame = sizeof(float);
    format.mFramesPerPacket = 1;
    format.mChannelsPerFrame = 2;
    format.mBitsPerChannel = 32;
    for (AudioUnitScope scope : {kAudioUnitScope_Input, kAudioUnitScope_Output})
      AudioUnitSetProperty(unit, kAudioUnitProperty_StreamFormat, scope, 0, &format, sizeof format);
    UInt32 max_frames = kMaxFrames;
    AudioUnitSetProperty(unit, kAudioUnitProperty_MaximumFramesPerSlice, kAudioUnitScope_Global, 0, &max_frames,
                         sizeof max_frames);
    AURenderCallbackStruct callback{&VixV2_Render::supply_input, this};
    AudioUnitSetProperty(unit, kAudioUnitProperty_SetRenderCallback, kAudioUnitScope_Input, 0, &callback,
                         sizeof callback);
    set(1, 0.7f);  // Wet/Dry
    set(kVixFilterXId, 1.0f);
    for (unsigned k = 0; k < 8; ++k) {
      const AudioUnitParameterID slot = kVixSlotParameterBase + kVixSlotParameterCount * k;
      set(slot + kVixField_FilterType, float(k % 3));
      set(slot + kVixField_Q, 0.9f);
      set(slot + kVixField_LfoRate, 0.25f + 0.5f * float(k));
      set(slot + kVixField_LfoDepth, 1.0f);
      set(62 + k, 0.5f);  // Sequence k + 1 Mix Level
    }
    AudioUnitInitialize(unit);
    set_input(0.5f);
    for (auto& channel : output) channel.resize(kMaxFrames);
    storage.resize(sizeof(AudioBufferList) + sizeof(AudioBuffer));
  }
  ~VixV2_Render() {
    if (unit) AudioComponentInstanceDispose(unit);
  }

  bool ready() const { return unit != nullptr; }
  double sample_rate() const { return rate; }

  void set_input(float amplitude) {
    for (UInt32 c = 0; c < 2; ++c) {
      input[c].resize(kMaxFrames);
      for (UInt32 j = 0; j < kMaxFrames; ++j) input[c][j] = amplitude * std::sin(0.01f * float(j) + float(c));
    }
  }

  void run(double seconds) {
    for (unsigned s = 0; s < unsigned(seconds * rate / kMaxFrames); ++s) slice();
  }

  void slice() {
    auto* list = reinterpret_cast<AudioBufferList*>(storage.data());
    list->mNumberBuffers = 2;
    for (UInt32 c = 0; c < 2; ++c) list->mBuffers[c] = {1, kMaxFrames * UInt32(sizeof(float)), output[c].data()};
    AudioUnitRenderActionFlags flags = 0;
    AudioTimeStamp time{};
    time.mSampleTime = rendered;
    time.mFlags = kAudioTimeStampSampleTimeValid;
    AudioUnitRender(unit, &flags, &time, 0, kMaxFrames, list);
    rendered += kMaxFrames;
  }

 private:
  void set(AudioUnitParameterID id, float value) {
    AudioUnitSetParameter(unit, id, kAudioUnitScope_Global, 0, value, 0);
  }

  static OSStatus supply_input(void* self, AudioUnitRenderActionFlags*, const AudioTimeStamp*, UInt32, UInt32 frames,
                               AudioBufferList* data) {
    const auto& input = static_cast<VixV2_Render*>(self)->input;
    for (UInt32 c = 0; c < data->mNumberBuffers && c < 2; ++c)
      std::copy_n(input[c].data(), std::min<UInt32>(frames, kMaxFrames), static_cast<float*>(data->mBuffers[c].mData));
    return noErr;
  }

  const double rate;
  AudioComponentInstance unit = nullptr;
  std::vector<float> input[2], output[2];
  std::vector<std::byte> storage;
  double rendered = 0.0;
};

// Times the measured slices itself so that both figures print as plain numbers.
void measure(benchmark::State& state, VixV2_Render& vix) {
  if (!vix.ready()) {
    state.SkipWithError("VixV2 component not found");
    return;
  }
  double seconds = 0.0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    vix.slice();
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  const double frames = double(state.iterations()) * kMaxFrames;
  state.counters["ns_per_frame"] = seconds * 1e9 / frames;
  state.counters["x_real_time"] = (frames / vix.sample_rate()) / seconds;
}

// Argument: sample rate.
void BM_VixV2StereoFilterXAllLfos(benchmark::State& state) {
  VixV2_Render vix(double(state.range(0)));
  measure(state, vix);
}
BENCHMARK(BM_VixV2StereoFilterXAllLfos)->Arg(48000)->Arg(96000);

void BM_VixV2StereoSilentTail(benchmark::State& state) {
  VixV2_Render vix(double(state.range(0)));
  if (vix.ready()) {
    vix.run(1.0);
    vix.set_input(0.0f);
    vix.run(10.0);
  }
  measure(state, vix);
}
BENCHMARK(BM_VixV2StereoSilentTail)->Arg(48000)->Arg(96000);

}  // namespace
