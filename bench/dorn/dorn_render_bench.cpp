// Dorn's render through the Audio Unit API, stereo, reported as ns per frame
// and times real time:
// - at 48 kHz in 512-frame slices with all eight slots on Curve sequences of
//   100 cubic segments, so that the envelope evaluation dominates;
// - the worst case of the filters: eight four-stage formant band-pass slots, at
//   48 and 96 kHz in 64- and 512-frame slices;
// each also after ten seconds of silence (a slowdown there would point at
// denormals).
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

constexpr UInt32 kMaxFrames = 512;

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
  Dorn_Render(double rate, UInt32 frames) : rate(rate), frames(frames) {
    AudioComponent component = nullptr;
    if (KVAudioComponentLoadBundle(KV_DORN_COMPONENT_PATH, &component) != noErr ||
        AudioComponentInstanceNew(component, &unit) != noErr) {
      std::fprintf(stderr, "cannot open %s\n", KV_DORN_COMPONENT_PATH);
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
    for (auto& channel : output) channel.resize(kMaxFrames);
    storage.resize(sizeof(AudioBufferList) + sizeof(AudioBuffer));
  }
  ~Dorn_Render() {
    if (unit) AudioComponentInstanceDispose(unit);
  }

  bool ready() const { return unit != nullptr; }
  double sample_rate() const { return rate; }
  UInt32 slice_frames() const { return frames; }

  void set_input(float amplitude) {
    for (UInt32 c = 0; c < 2; ++c) {
      input[c].resize(kMaxFrames);
      for (UInt32 j = 0; j < kMaxFrames; ++j) input[c][j] = amplitude * std::sin(0.01f * float(j) + float(c));
    }
  }

  // Every slot a four-stage "Formant Band Pass" at full resonance and drive.
  void use_formant_band_pass() {
    for (unsigned k = 0; k < 8; ++k) {
      const AudioUnitParameterID slot = 5 + 6 * k;
      AudioUnitSetParameter(unit, slot, kAudioUnitScope_Global, 0, 5.0f, 0);      // Formant Band Pass
      AudioUnitSetParameter(unit, slot + 2, kAudioUnitScope_Global, 0, 1.0f, 0);  // Resonance
      AudioUnitSetParameter(unit, slot + 3, kAudioUnitScope_Global, 0, 1.0f, 0);  // Drive
      AudioUnitSetParameter(unit, slot + 4, kAudioUnitScope_Global, 0, 3.0f, 0);  // four stages
      AudioUnitSetParameter(unit, slot + 5, kAudioUnitScope_Global, 0, float(k), 0);
    }
  }

  void run(double seconds) {
    for (unsigned s = 0; s < unsigned(seconds * rate / frames); ++s) slice();
  }

  void slice() {
    auto* list = reinterpret_cast<AudioBufferList*>(storage.data());
    list->mNumberBuffers = 2;
    for (UInt32 c = 0; c < 2; ++c) list->mBuffers[c] = {1, frames * UInt32(sizeof(float)), output[c].data()};
    AudioUnitRenderActionFlags flags = 0;
    AudioTimeStamp time{};
    time.mSampleTime = rendered;
    time.mFlags = kAudioTimeStampSampleTimeValid;
    AudioUnitRender(unit, &flags, &time, 0, frames, list);
    rendered += frames;
  }

 private:
  static OSStatus supply_input(void* self, AudioUnitRenderActionFlags*, const AudioTimeStamp*, UInt32, UInt32 frames,
                               AudioBufferList* data) {
    const auto& input = static_cast<Dorn_Render*>(self)->input;
    for (UInt32 c = 0; c < data->mNumberBuffers && c < 2; ++c)
      std::copy_n(input[c].data(), std::min<UInt32>(frames, kMaxFrames), static_cast<float*>(data->mBuffers[c].mData));
    return noErr;
  }

  const double rate;
  const UInt32 frames;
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
  const double frames = double(state.iterations()) * dorn.slice_frames();
  state.counters["ns_per_frame"] = seconds * 1e9 / frames;
  state.counters["x_real_time"] = (frames / dorn.sample_rate()) / seconds;
}

void BM_DornRenderEightCurves(benchmark::State& state) {
  Dorn_Render dorn(48000.0, 512);
  measure(state, dorn);
}
BENCHMARK(BM_DornRenderEightCurves);

void BM_DornRenderAfterTenSecondsOfSilence(benchmark::State& state) {
  Dorn_Render dorn(48000.0, 512);
  if (dorn.ready()) {
    dorn.set_input(0.0f);
    dorn.run(10.0);
  }
  measure(state, dorn);
}
BENCHMARK(BM_DornRenderAfterTenSecondsOfSilence);

// Arguments: sample rate, slice frames.
void BM_DornFormantBandPassWorstCase(benchmark::State& state) {
  Dorn_Render dorn(double(state.range(0)), UInt32(state.range(1)));
  if (dorn.ready()) dorn.use_formant_band_pass();
  measure(state, dorn);
}
BENCHMARK(BM_DornFormantBandPassWorstCase)->ArgsProduct({{48000, 96000}, {64, 512}});

void BM_DornFormantBandPassSilentTail(benchmark::State& state) {
  Dorn_Render dorn(double(state.range(0)), UInt32(state.range(1)));
  if (dorn.ready()) {
    dorn.use_formant_band_pass();
    dorn.run(1.0);
    dorn.set_input(0.0f);
    dorn.run(10.0);
  }
  measure(state, dorn);
}
BENCHMARK(BM_DornFormantBandPassSilentTail)->ArgsProduct({{48000, 96000}, {64, 512}});

}  // namespace
