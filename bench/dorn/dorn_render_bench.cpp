// Dorn's render at 48 kHz stereo in 512-frame slices with all eight slots on
// Curve sequences of 100 cubic segments, so that the envelope evaluation
// dominates; then the same after ten seconds of silence (a slowdown there
// would point at denormals). Reports ns per frame and times real time.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <optional>
#include <vector>

#include "dorn_slot_effects.h"
#include "sequence_record.h"
#include "sequencer_engine.h"

namespace {

constexpr double kRate = 48000.0;
constexpr unsigned kFrames = 512;

class Bench_Host : public KV_Engine_Host {
 public:
  Bench_Host() {
    for (float& p : parameters) p = 0.0f;
    parameters[kParam_OutputLevel] = 1.0f;
    parameters[kParam_WetDryMix] = 0.7f;
    parameters[kParam_Tempo] = 137.0f;
    for (unsigned k = 0; k < 8; ++k) {
      parameters[53 + k] = 2.0f;
      parameters[61 + k] = 0.8f;
    }
  }
  float parameter(unsigned id) override { return parameters[id]; }
  void set_parameter(unsigned id, float value) override { parameters[id] = value; }
  void announce_parameter(unsigned) override {}
  std::optional<double> host_tempo() override { return std::nullopt; }
  float parameters[69];
};

// 100 segments of 1/16 beat with a cubic level from s-shaped control points.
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

struct Dorn_Render {
  Bench_Host host;
  KV_Dorn_Slot_Effects slots;
  KV_Sequencer_Engine<_KV_Dorn_Bezier_Sequence> engine{{69, 53, 61}, host, slots, kRate, kFrames};
  std::vector<float> in_left = std::vector<float>(kFrames), in_right = std::vector<float>(kFrames);
  std::vector<float> left = std::vector<float>(kFrames), right = std::vector<float>(kFrames);

  Dorn_Render() {
    engine.initialize(kRate, kFrames, 2);
    for (unsigned k = 0; k < 8; ++k) {
      const auto record = hundred_segment_curve(k);
      engine.sequences().set(k, &record, sizeof record);
    }
  }
  void fill(float amplitude) {
    for (unsigned j = 0; j < kFrames; ++j) {
      in_left[j] = amplitude * std::sin(0.01f * float(j));
      in_right[j] = amplitude * std::cos(0.013f * float(j));
    }
  }
  void slice() { engine.render_stereo(in_left.data(), in_right.data(), left.data(), right.data(), kFrames); }
};

// Times the measured slices itself so that both figures print as plain numbers.
template <class Slice>
void measure(benchmark::State& state, Slice&& slice) {
  double seconds = 0.0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    slice();
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  const double frames = double(state.iterations()) * kFrames;
  state.counters["ns_per_frame"] = seconds * 1e9 / frames;
  state.counters["x_real_time"] = (frames / kRate) / seconds;
}

void BM_DornRenderEightCurves(benchmark::State& state) {
  Dorn_Render dorn;
  dorn.fill(0.5f);
  measure(state, [&] {
    dorn.slice();
    benchmark::DoNotOptimize(dorn.left.data());
  });
}
BENCHMARK(BM_DornRenderEightCurves);

void BM_DornRenderAfterTenSecondsOfSilence(benchmark::State& state) {
  Dorn_Render dorn;
  dorn.fill(0.0f);
  for (unsigned s = 0; s < unsigned(10 * kRate / kFrames); ++s) dorn.slice();
  measure(state, [&] {
    dorn.slice();
    benchmark::DoNotOptimize(dorn.left.data());
  });
}
BENCHMARK(BM_DornRenderAfterTenSecondsOfSilence);

}  // namespace
