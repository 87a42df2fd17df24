#pragma once
// A component opened through the Audio Unit API for the render benchmarks:
// stereo at one sample rate, slices of up to kMaxFrames, a sine as input.

#include <AudioToolbox/AudioToolbox.h>
#include <benchmark/benchmark.h>

#include <cstddef>
#include <vector>

#include "sequence_shapes.h"

class ComponentRender {
 public:
  static constexpr UInt32 kMaxFrames = 512;

  // Opens the bundle at `path` and configures it for `frames`-frame slices at
  // `rate`; ready() tells whether that worked.
  ComponentRender(const char* path, double rate, UInt32 frames = kMaxFrames);
  ~ComponentRender();
  ComponentRender(const ComponentRender&) = delete;
  ComponentRender& operator=(const ComponentRender&) = delete;

  bool ready() const { return unit != nullptr; }
  double sample_rate() const { return rate; }
  UInt32 slice_frames() const { return frames; }
  bool initialize() { return AudioUnitInitialize(unit) == noErr; }
  bool reset() { return AudioUnitReset(unit, kAudioUnitScope_Global, 0) == noErr; }
  void set(AudioUnitParameterID id, float value);
  void set_sequence(unsigned n, const void* record, UInt32 size);
  // Sequence n (1 to 8) gets the 100-segment curve of the benchmarks, in the
  // record layout of Record.
  template <class Record>
  void set_curve(unsigned n) {
    Record record;
    build_hundred_segment_curve(record, n - 1);
    set_sequence(n, &record, sizeof record);
  }

  // A sine of `amplitude` on both channels, a little apart in phase.
  void set_input(float amplitude);
  void run(double seconds);
  void slice();

 private:
  void configure();
  static OSStatus supply_input(void* self, AudioUnitRenderActionFlags*, const AudioTimeStamp*, UInt32, UInt32 frames,
                               AudioBufferList* data);

  const double rate;
  const UInt32 frames;
  AudioComponentInstance unit = nullptr;
  std::vector<float> input[2], output[2];
  std::vector<std::byte> storage;
  double rendered = 0.0;
};

// Times the measured slices itself so that both figures print as plain
// numbers: ns per frame and times real time.
void measure_slices(benchmark::State& state, ComponentRender& render);

// Times every slice on its own over `seconds` of audio after a first slice,
// and counts the page faults each render call takes (getrusage around the
// call): the slowest slice and the 99.9th percentile in microseconds and as
// a share of the slice's real-time budget, the mean, and the faults after the
// first slice.
void measure_slowest_slices(benchmark::State& state, ComponentRender& render, double seconds);
