// Dorn's render through the Audio Unit API at 48 kHz stereo in 512-frame
// slices, all eight slots on Curve sequences of 100 cubic segments so that the
// envelope evaluation dominates; then the same after ten seconds of silence
// (a slowdown there would point at denormals). Reports ns per frame and times
// real time.
#include <AudioToolbox/AudioToolbox.h>
#include <AudioUnit/KVAudioComponent.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <vector>

#include "sequence_properties.h"
#include "sequence_record.h"

namespace {

constexpr double kRate = 48000.0;
constexpr UInt32 kFrames = 512;

// 100 segments of 1/16 beat, each a cubic from s-shaped control points.
_KV_Dorn_Bezier_Sequence hundred_segment_curve(unsigned slot) {
  _KV_Dorn_Bezier_Sequence record;
  init_sequence_header(record);
  init_sequence_record(record);
  record.number_of_segments = kMaxSegments;
  const float length = 0.0625f;
  for (unsigned i = 0; i < kMaxSegments; ++i) {
    const float y0 = 0.5f + 0.5f * std::sin(0.37f * float(i + slot));
    const float y3 = 0.5f + 0.5f * std::sin(0.37f * float(i + slot + 1));
    const float y1 = y0 + 0.2f, y2 = y3 - 0.2f;
    record.segment_duration[i] = length;
    record.segment_C[i] = length;
    record.one_over_C[i] = 1.0f / length;
    record.segment_D[i] = length * float(i);
    record.running_sum_duration[i] = length * float(i + 1);
    record.segment_E[i] = y3 - 3.0f * y2 + 3.0f * y1 - y0;
    record.segment_F[i] = 3.0f * (y2 - 2.0f * y1 + y0);
    record.segment_G[i] = 3.0f * (y1 - y0);
    record.segment_H[i] = y0;
  }
  record.sequence_duration = length * kMaxSegments;
  derive_level_cubic(record);
  return record;
}

class Dorn_Render {
 public:
  Dorn_Render() {
    AudioComponent component = nullptr;
    if (KVAudioComponentLoadBundle(KV_DORN_COMPONENT_PATH, &component) != noErr ||
        AudioComponentInstanceNew(component, &unit) != noErr) {
      std::fprintf(stderr, "cannot open %s\n", KV_DORN_COMPONENT_PATH);
      return;
    }
    AudioStreamBasicDescription format{};
    format.mSampleRate = kRate;
    format.mFormatID = kAudioFormatLinearPCM;
    format.mFormatFlags = kAudioFormatFlagsNativeFloatPacked | kAudioFormatFlagIsNonInterleaved;
    format.mBytesPerPacket = format.mBytesPerFrame = sizeof(float);
    format.mFramesPerPacket = 1;
    format.mChannelsPerFrame = 2;
    format.mBitsPerChannel = 32;
    for (AudioUnitScope scope : {kAudioUnitScope_Input, kAudioUnitScope_Output})
      AudioUnitSetProperty(unit, kAudioUnitProperty_StreamFormat, scope, 0, &format, sizeof format);
    UInt32 frames = kFrames;
    AudioUnitSetProperty(unit, kAudioUnitProperty_MaximumFramesPerSlice, kAudioUnitScope_Global, 0, &frames,
                         sizeof frames);
    AURenderCallbackStruct callback{&Dorn_Render::supply_input, this};
    AudioUnitSetProperty(unit, kAudioUnitProperty_SetRenderCallback, kAudioUnitScope_Input, 0, &callback,
                         sizeof callback);
    AudioUnitSetParameter(unit, 1, kAudioUnitScope_Global, 0, 0.7f, 0);    // Wet/Dry Mix
    AudioUnitSetParameter(unit, 3, kAudioUnitScope_Global, 0, 137.0f, 0);  // Tempo
    for (unsigned k = 0; k < 8; ++k) {
      AudioUnitSetParameter(unit, 53 + k, kAudioUnitScope_Global, 0, 2.0f, 0);  // Curve
      AudioUnitSetParameter(unit, 61 + k, kAudioUnitScope_Global, 0, 0.8f, 0);
      const auto record = hundred_segment_curve(k);
      AudioUnitSetProperty(unit, kSequenceProperty_1 + k, kAudioUnitScope_Global, 0, &record, sizeof record);
    }
    AudioUnitInitialize(unit);
    set_input(0.5f);
    for (auto& channel : output) channel.resize(kFrames);
    storage.resize(sizeof(AudioBufferList) + sizeof(AudioBuffer));
  }
  ~Dorn_Render() {
    if (unit) AudioComponentInstanceDispose(unit);
  }

  bool ready() const { return unit != nullptr; }
  void set_input(float amplitude) {
    for (UInt32 c = 0; c < 2; ++c) {
      input[c].resize(kFrames);
      for (UInt32 j = 0; j < kFrames; ++j) input[c][j] = amplitude * std::sin(0.01f * float(j) + float(c));
    }
  }

  void slice() {
    auto* list = reinterpret_cast<AudioBufferList*>(storage.data());
    list->mNumberBuffers = 2;
    for (UInt32 c = 0; c < 2; ++c) list->mBuffers[c] = {1, kFrames * UInt32(sizeof(float)), output[c].data()};
    AudioUnitRenderActionFlags flags = 0;
    AudioTimeStamp time{};
    time.mSampleTime = rendered;
    time.mFlags = kAudioTimeStampSampleTimeValid;
    AudioUnitRender(unit, &flags, &time, 0, kFrames, list);
    rendered += kFrames;
  }

 private:
  static OSStatus supply_input(void* self, AudioUnitRenderActionFlags*, const AudioTimeStamp*, UInt32, UInt32 frames,
                               AudioBufferList* data) {
    const auto& input = static_cast<Dorn_Render*>(self)->input;
    for (UInt32 c = 0; c < data->mNumberBuffers && c < 2; ++c)
      std::copy_n(input[c].data(), std::min<UInt32>(frames, kFrames), static_cast<float*>(data->mBuffers[c].mData));
    return noErr;
  }

  AudioComponentInstance unit = nullptr;
  std::vector<float> input[2], output[2];
  std::vector<std::byte> storage;
  double rendered = 0.0;
};

// Times the measured slices itself so that both figures print as plain numbers.
void measure(benchmark::State& state, Dorn_Render& dorn) {
  if (!dorn.ready()) {
    state.SkipWithError("Dorn component not found");
    return;
  }
  double seconds = 0.0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    dorn.slice();
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  const double frames = double(state.iterations()) * kFrames;
  state.counters["ns_per_frame"] = seconds * 1e9 / frames;
  state.counters["x_real_time"] = (frames / kRate) / seconds;
}

void BM_DornRenderEightCurves(benchmark::State& state) {
  Dorn_Render dorn;
  measure(state, dorn);
}
BENCHMARK(BM_DornRenderEightCurves);

void BM_DornRenderAfterTenSecondsOfSilence(benchmark::State& state) {
  Dorn_Render dorn;
  dorn.set_input(0.0f);
  if (dorn.ready())
    for (unsigned s = 0; s < unsigned(10 * kRate / kFrames); ++s) dorn.slice();
  measure(state, dorn);
}
BENCHMARK(BM_DornRenderAfterTenSecondsOfSilence);

}  // namespace
