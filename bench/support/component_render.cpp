/*
 * Hosts one Audio Unit and times its render calls. The constructor opens the unit, sets its format
 * and input callback and prepares the buffers; the caller then sets parameters and calls
 * initialize() before the first slice(). In slice() the unit pulls its input through supply_input
 * and renders into output. The two measure functions time slice() and leave their results in the
 * benchmark state's counters.
 */
#include "component_render.h"

#include <AudioUnit/KVAudioComponent.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include <sys/resource.h>

#include "sequence_properties.h"

ComponentRender::ComponentRender(const char* path, double rate, UInt32 frames) : rate(rate), frames(frames) {
  AudioComponent component = nullptr;
  // An instance is created only if the bundle loaded. After a failure unit is null, which ready()
  // reports and the destructor checks; the output buffers stay empty, so slice() must not be
  // called.
  if (KVAudioComponentLoadBundle(path, &component) != noErr || AudioComponentInstanceNew(component, &unit) != noErr) {
    std::fprintf(stderr, "cannot open %s\n", path);
    unit = nullptr;
    return;
  }
  configure();
  set_input(0.5f);
  for (auto& channel : output) channel.resize(kMaxFrames);
  // AudioBufferList already contains one AudioBuffer; the extra one makes room for the second
  // channel.
  storage.resize(sizeof(AudioBufferList) + sizeof(AudioBuffer));
}

ComponentRender::~ComponentRender() {
  if (unit) AudioComponentInstanceDispose(unit);
}

void ComponentRender::configure() {
  AudioStreamBasicDescription format{};
  format.mSampleRate = rate;
  format.mFormatID = kAudioFormatLinearPCM;
  format.mFormatFlags = kAudioFormatFlagsNativeFloatPacked | kAudioFormatFlagIsNonInterleaved;
  // Non-interleaved buffers hold one channel each, so a frame is 4 bytes here, not 8.
  format.mBytesPerPacket = format.mBytesPerFrame = sizeof(float);
  format.mFramesPerPacket = 1;
  format.mChannelsPerFrame = 2;
  format.mBitsPerChannel = 32;
  for (AudioUnitScope scope : {kAudioUnitScope_Input, kAudioUnitScope_Output})
    AudioUnitSetProperty(unit, kAudioUnitProperty_StreamFormat, scope, 0, &format, sizeof format);
  UInt32 max_frames = kMaxFrames;
  AudioUnitSetProperty(unit, kAudioUnitProperty_MaximumFramesPerSlice, kAudioUnitScope_Global, 0, &max_frames,
                       sizeof max_frames);
  AURenderCallbackStruct callback{&ComponentRender::supply_input, this};
  AudioUnitSetProperty(unit, kAudioUnitProperty_SetRenderCallback, kAudioUnitScope_Input, 0, &callback,
                       sizeof callback);
}

void ComponentRender::set(AudioUnitParameterID id, float value) {
  AudioUnitSetParameter(unit, id, kAudioUnitScope_Global, 0, value, 0);
}

void ComponentRender::set_sequence(unsigned n, const void* record, UInt32 size) {
  AudioUnitSetProperty(unit, kSequenceProperty_1 + n - 1, kAudioUnitScope_Global, 0, record, size);
}

void ComponentRender::set_input(float amplitude) {
  for (UInt32 c = 0; c < 2; ++c) {
    input[c].resize(kMaxFrames);
    // The whole table is filled whatever the slice length; supply_input copies from index 0, so
    // the sine restarts at each callback.
    for (UInt32 j = 0; j < kMaxFrames; ++j) input[c][j] = amplitude * std::sin(0.01f * float(j) + float(c));
  }
}

void ComponentRender::run(double seconds) {
  // A partial last slice is dropped: 1 s at 48 kHz is 93.75 slices of 512 frames, so 93 run.
  for (unsigned s = 0; s < unsigned(seconds * rate / frames); ++s) slice();
}

void ComponentRender::slice() {
  auto* list = reinterpret_cast<AudioBufferList*>(storage.data());
  list->mNumberBuffers = 2;
  for (UInt32 c = 0; c < 2; ++c) list->mBuffers[c] = {1, frames * UInt32(sizeof(float)), output[c].data()};
  AudioUnitRenderActionFlags flags = 0;
  AudioTimeStamp time{};
  time.mSampleTime = rendered;
  time.mFlags = kAudioTimeStampSampleTimeValid;
  AudioUnitRender(unit, &flags, &time, 0, frames, list);
  // Keeps the sample times of successive slices contiguous.
  rendered += frames;
}

OSStatus ComponentRender::supply_input(void* self, AudioUnitRenderActionFlags*, const AudioTimeStamp*, UInt32,
                                       UInt32 frames, AudioBufferList* data) {
  const auto& input = static_cast<ComponentRender*>(self)->input;
  for (UInt32 c = 0; c < data->mNumberBuffers && c < 2; ++c)
    std::copy_n(input[c].data(), std::min<UInt32>(frames, kMaxFrames), static_cast<float*>(data->mBuffers[c].mData));
  return noErr;
}

void measure_slices(benchmark::State& state, ComponentRender& render) {
  double seconds = 0.0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    render.slice();
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  const double frames = double(state.iterations()) * render.slice_frames();
  // Example: 1000 slices of 512 frames in 0.0512 s give 100 ns per frame, and at 48 kHz about 208
  // times real time.
  state.counters["ns_per_frame"] = seconds * 1e9 / frames;
  state.counters["x_real_time"] = (frames / render.sample_rate()) / seconds;
}

namespace {

long page_faults() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  return usage.ru_minflt + usage.ru_majflt;
}

}  // namespace

void measure_slowest_slices(benchmark::State& state, ComponentRender& render, double seconds) {
  const auto slices = static_cast<std::size_t>(seconds * render.sample_rate() / render.slice_frames());
  std::vector<double> us(slices);  // allocated and touched before the first slice
  double slowest = 0.0, p999 = 0.0, mean = 0.0;
  long faults = 0, faulting_calls = 0;
  for (auto _ : state) {
    render.slice();  // the first slice may take faults and fill caches
    // Restarted in each iteration, so the reported figures describe the last one.
    faults = faulting_calls = 0;
    for (double& t : us) {
      // Fault counts are read outside the timed span, so getrusage does not add to t.
      const long before = page_faults();
      const auto start = std::chrono::steady_clock::now();
      render.slice();
      t = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
      const long taken = page_faults() - before;
      faults += taken;
      faulting_calls += taken > 0;
    }
    std::vector<double> sorted = us;
    std::sort(sorted.begin(), sorted.end());
    slowest = sorted.back();
    // With up to 1000 slices this index is the last one, so the percentile equals the slowest;
    // with 2000 it is 1998, the second slowest.
    p999 = sorted[std::min(sorted.size() - 1, sorted.size() * 999 / 1000)];
    mean = 0.0;
    for (double t : us) mean += t;
    mean /= double(us.size());
  }
  // 512 frames at 48 kHz allow about 10667 us; a share above 1 means the slice took longer than
  // its audio lasts.
  const double budget_us = 1e6 * render.slice_frames() / render.sample_rate();
  state.counters["slowest_us"] = slowest;
  state.counters["p99_9_us"] = p999;
  state.counters["mean_us"] = mean;
  state.counters["slowest_of_budget"] = slowest / budget_us;
  state.counters["faults_after_first"] = double(faults);
  state.counters["faulting_calls"] = double(faulting_calls);
}
