// Cost of every ladder and formant ladder, Mono and Stereo, in ns per sample and
// channel over 512-frame blocks of noise at 48 kHz. Denormals are flushed, as
// the render entry does. The formant ladders run on the best instructions the
// processor has; the *Baseline runs force the build's baseline (SSE2 on x86-64).
// MonoBlocks runs the same frames in shorter blocks (1, 7, 8 and 512 frames).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include "filterbank/formant_ladder.h"
#include "filterbank/nonlinear_ladder.h"

namespace {

constexpr unsigned kFrames = 512;
constexpr float kT = 1.0f / 48000.0f;

// The control register belongs to the calling thread and is not restored here, so the setting
// outlasts the benchmark that made it. Without SSE the function does nothing.
void flush_denormals() {
#if defined(__SSE__)
  _mm_setcsr(_mm_getcsr() | 0x8040);  // flush-to-zero and denormals-are-zero
#endif
}

// The fixed seed gives every ladder and every run the same samples, so differences in the figures
// don't come from the input.
std::vector<float> noise() {
  std::vector<float> v(kFrames);
  std::uint32_t seed = 8392829u;
  for (auto& x : v) {
    // Unsigned arithmetic wraps modulo 2^32, which the generator relies on.
    seed = seed * 1664525u + 1013904223u;
    // The shift leaves 24 bits, which a float holds exactly, and the result lies in [-1, 1): 0
    // gives -1, 8388608 gives 0 and 16777215 gives just under 1.
    x = static_cast<float>(seed >> 8) / 8388608.0f - 1.0f;
  }
  return v;
}

void per_sample_and_channel(benchmark::State& state, unsigned channels) {
  // The rate flag scales the count by the iterations and divides by the time; the inversion turns
  // that into seconds per value. With two channels an iteration counts 1024 values, so one of
  // 10.24 us reads as 10 ns.
  state.counters["per_sample_channel"] =
      benchmark::Counter(static_cast<double>(kFrames * channels),
                         benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

template <class Ladder, bool baseline = false>
void Mono(benchmark::State& state) {
  flush_denormals();
  Ladder ladder(kT);
  // Because the branch is discarded at compile time, only ladders instantiated with baseline set
  // need to have use_instruction_set.
  if constexpr (baseline) ladder.use_instruction_set(KV_Instruction_Set::baseline);
  ladder.set_resonance(0.8f);
  const auto input = noise();
  auto io = input;
  for (auto _ : state) {
    // process_block overwrites its buffer, so without this refill each iteration would filter the
    // previous output. The copy is part of the timed loop; the ladder's own state carries over.
    io = input;
    ladder.process_block(io.data(), kFrames);
    benchmark::DoNotOptimize(io.data());
  }
  per_sample_and_channel(state, 1);
}

template <class Ladder, bool baseline = false>
void Stereo(benchmark::State& state) {
  flush_denormals();
  Ladder ladder(kT);
  if constexpr (baseline) ladder.use_instruction_set(KV_Instruction_Set::baseline);
  ladder.set_resonance(0.8f);
  const auto input = noise();
  auto left = input, right = input;
  for (auto _ : state) {
    // Both channels get the same noise, and both need refilling since both are processed in place.
    left = input;
    right = input;
    ladder.process_block(left.data(), right.data(), kFrames);
    benchmark::DoNotOptimize(left.data());
    benchmark::DoNotOptimize(right.data());
  }
  per_sample_and_channel(state, 2);
}

#define KV_BENCH_LADDER(NAME)            \
  BENCHMARK_TEMPLATE(Mono, NAME##_Mono); \
  BENCHMARK_TEMPLATE(Stereo, NAME##_Stereo)

KV_BENCH_LADDER(KV_One_Stage_Nonlinear_Ladder_Effect);
KV_BENCH_LADDER(KV_Two_Stage_Nonlinear_Ladder_Effect);
KV_BENCH_LADDER(KV_Three_Stage_Nonlinear_Ladder_Effect);
KV_BENCH_LADDER(KV_Nonlinear_Ladder_Effect);
KV_BENCH_LADDER(KV_One_Stage_Nonlinear_BP_Ladder_Effect);
KV_BENCH_LADDER(KV_Two_Stage_Nonlinear_BP_Ladder_Effect);
KV_BENCH_LADDER(KV_Three_Stage_Nonlinear_BP_Ladder_Effect);
KV_BENCH_LADDER(KV_Nonlinear_BP_Ladder_Effect);
KV_BENCH_LADDER(KV_One_Stage_Nonlinear_HP_Ladder_Effect);
KV_BENCH_LADDER(KV_Two_Stage_Nonlinear_HP_Ladder_Effect);
KV_BENCH_LADDER(KV_Three_Stage_Nonlinear_HP_Ladder_Effect);
KV_BENCH_LADDER(KV_Nonlinear_HP_Ladder_Effect);
KV_BENCH_LADDER(KV_One_Stage_Nonlinear_Formant_Ladder_Effect);
KV_BENCH_LADDER(KV_Two_Stage_Nonlinear_Formant_Ladder_Effect);
KV_BENCH_LADDER(KV_Three_Stage_Nonlinear_Formant_Ladder_Effect);
KV_BENCH_LADDER(KV_Four_Stage_Nonlinear_Formant_Ladder_Effect);
KV_BENCH_LADDER(KV_One_Stage_Nonlinear_LPFormant_Ladder_Effect);
KV_BENCH_LADDER(KV_Two_Stage_Nonlinear_LPFormant_Ladder_Effect);
KV_BENCH_LADDER(KV_Three_Stage_Nonlinear_LPFormant_Ladder_Effect);
KV_BENCH_LADDER(KV_Four_Stage_Nonlinear_LPFormant_Ladder_Effect);

// The same 512 frames in blocks of state.range(0) frames, as a host that
// splits its slices at automation points hands them over.
template <class Ladder>
void MonoBlocks(benchmark::State& state) {
  flush_denormals();
  Ladder ladder(kT);
  ladder.set_resonance(0.8f);
  const auto input = noise();
  auto io = input;
  // Must be at least 1: a step of 0 would never end the inner loop.
  const auto block = static_cast<unsigned>(state.range(0));
  for (auto _ : state) {
    io = input;
    // The last block is cut to what remains: at 7 frames, 73 blocks cover 511 and the last call
    // gets 1.
    for (unsigned at = 0; at < kFrames; at += block)
      ladder.process_block(io.data() + at, std::min(block, kFrames - at));
    benchmark::DoNotOptimize(io.data());
  }
  // The divisor stays 512 whatever the block length, so the overhead of more calls shows up
  // directly in the figure.
  per_sample_and_channel(state, 1);
}

#define KV_BENCH_BLOCKS(NAME) BENCHMARK_TEMPLATE(MonoBlocks, NAME##_Mono)->Arg(1)->Arg(7)->Arg(8)->Arg(512)

KV_BENCH_BLOCKS(KV_Nonlinear_Ladder_Effect);
KV_BENCH_BLOCKS(KV_Four_Stage_Nonlinear_Formant_Ladder_Effect);
KV_BENCH_BLOCKS(KV_Four_Stage_Nonlinear_LPFormant_Ladder_Effect);

// The explicit names keep these runs apart from the plain ones and leave out the _Mono and _Stereo
// suffixes.
#define KV_BENCH_BASELINE(NAME)                                                 \
  BENCHMARK_TEMPLATE(Mono, NAME##_Mono, true)->Name("MonoBaseline<" #NAME ">"); \
  BENCHMARK_TEMPLATE(Stereo, NAME##_Stereo, true)->Name("StereoBaseline<" #NAME ">")

KV_BENCH_BASELINE(KV_Four_Stage_Nonlinear_Formant_Ladder_Effect);
KV_BENCH_BASELINE(KV_Four_Stage_Nonlinear_LPFormant_Ladder_Effect);

}  // namespace
