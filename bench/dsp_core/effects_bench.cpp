// Cost of the modulation effects: ns per sample for Mono and Stereo at 44.1 and
// 96 kHz in blocks of 1, 64 and 512 frames, fresh and after 10 s of silence
// (denormals flushed as the render call does); Reset time and bytes allocated
// at 96 kHz.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#if defined(__SSE2__)
#include <pmmintrin.h>
#include <xmmintrin.h>
#endif

#include "allocation_counter.h"
#include "core/allpass_vibrator_effect.h"
#include "core/harmonic_generator_effect.h"
#include "core/ring_modulator_effect.h"
#include "core/sub_octave_effect.h"
#include "core/vibrato_delay_effect.h"

namespace {

// Flushes denormals for its lifetime, as the render call does.
class Flush_Denormals {
 public:
  Flush_Denormals() {
#if defined(__SSE2__)
    saved = _mm_getcsr();
    _mm_setcsr(saved | 0x8040);  // flush to zero, denormals are zero
#endif
  }
  ~Flush_Denormals() {
#if defined(__SSE2__)
    _mm_setcsr(saved);
#endif
  }
  Flush_Denormals(const Flush_Denormals&) = delete;
  Flush_Denormals& operator=(const Flush_Denormals&) = delete;

 private:
  unsigned saved = 0;
};

std::vector<float> noise(std::size_t n) {
  std::vector<float> v(n);
  std::uint32_t seed = 12345u;
  for (auto& x : v) {
    seed = seed * 1664525u + 1013904223u;
    x = static_cast<float>(seed >> 8) / 8388608.0f - 1.0f;
  }
  return v;
}

// Settings like those of a Pell slot.
template <class E>
std::unique_ptr<E> configured(float T) {
  auto e = std::make_unique<E>(T);
  if constexpr (requires { e->set_depth(0.0f); }) {
    e->set_rate(2.0f);
    e->set_depth(0.005f);
    e->set_delay(0.02f);
  }
  if constexpr (requires { e->set_coefficient(0.0f); }) e->set_coefficient(0.7f);
  if constexpr (requires { e->set_frequency(0.0f); }) e->set_frequency(440.0f);
  if constexpr (requires { e->set_output_gain(0.0f); }) {
    e->set_output_gain(1.0f);
    e->set_window(0.25f);
    e->set_tone_factor(0.5f);
  }
  if constexpr (requires { e->set_tone_factor_1(0.0f); }) {
    e->set_tone_factor_1(0.5f);
    e->set_tone_factor_2(-0.25f);
  }
  e->set_sample_period(T);
  return e;
}

// Runs a block of frames through a Mono or a Stereo effect.
void run(KV_Effect_Mono& e, std::vector<float>& l, std::vector<float>&, unsigned n) { e.process_block(l.data(), n); }
void run(KV_Effect_Stereo& e, std::vector<float>& l, std::vector<float>& r, unsigned n) {
  e.process_block(l.data(), r.data(), n);
}

template <class E>
void process(benchmark::State& state, float rate, unsigned block, bool after_silence) {
  const Flush_Denormals flush;
  auto e = configured<E>(1.0f / rate);
  const auto signal = noise(block);
  std::vector<float> l(block), r(block);
  if (after_silence) {
    // A second of noise, then ten of silence: the recursions decay towards denormals.
    for (unsigned done = 0; done < static_cast<unsigned>(rate); done += block) {
      l = r = signal;
      run(*e, l, r, block);
    }
    for (unsigned done = 0; done < static_cast<unsigned>(10.0f * rate); done += block) {
      std::fill(l.begin(), l.end(), 0.0f);
      std::fill(r.begin(), r.end(), 0.0f);
      run(*e, l, r, block);
    }
  }
  const std::vector<float> source = after_silence ? std::vector<float>(block, 0.0f) : signal;
  for (auto _ : state) {
    std::copy(source.begin(), source.end(), l.begin());
    std::copy(source.begin(), source.end(), r.begin());
    run(*e, l, r, block);
    benchmark::DoNotOptimize(l.data());
    benchmark::DoNotOptimize(r.data());
  }
  // Seconds per sample, printed with its prefix (ns).
  state.counters["per_sample"] = benchmark::Counter(
      static_cast<double>(block), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

template <class E>
void reset(benchmark::State& state) {
  constexpr float kT = 1.0f / 96000.0f;
  const std::size_t before_construction = kv_test::bytes_allocated();
  auto e = configured<E>(kT);
  const std::size_t constructed = kv_test::bytes_allocated() - before_construction;
  const std::size_t before_reset = kv_test::bytes_allocated();
  e->set_sample_period(kT);
  const std::size_t per_reset = kv_test::bytes_allocated() - before_reset;
  for (auto _ : state) e->set_sample_period(kT);
  state.counters["bytes_constructed"] = static_cast<double>(constructed);
  state.counters["bytes_per_reset"] = static_cast<double>(per_reset);
}

template <class Mono, class Stereo>
void register_effect(const std::string& name) {
  for (float rate : {44100.0f, 96000.0f}) {
    for (unsigned block : {1u, 64u, 512u}) {
      for (bool silence : {false, true}) {
        std::string tail = "/";
        tail += std::to_string(static_cast<int>(rate)) + "Hz/block:" + std::to_string(block);
        if (silence) tail += "/after_silence";
        benchmark::RegisterBenchmark((name + "_Mono" + tail).c_str(),
                                     [=](benchmark::State& s) { process<Mono>(s, rate, block, silence); });
        benchmark::RegisterBenchmark((name + "_Stereo" + tail).c_str(),
                                     [=](benchmark::State& s) { process<Stereo>(s, rate, block, silence); });
      }
    }
  }
  benchmark::RegisterBenchmark((name + "_Mono/reset/96000Hz").c_str(), reset<Mono>);
  benchmark::RegisterBenchmark((name + "_Stereo/reset/96000Hz").c_str(), reset<Stereo>);
}

const bool registered = [] {
  register_effect<KV_Vibrato_Delay_Effect_Mono, KV_Vibrato_Delay_Effect_Stereo>("Vibrato");
  register_effect<KV_Allpass_Vibrator_Effect_Mono, KV_Allpass_Vibrator_Effect_Stereo>("AllpassVibrator");
  register_effect<KV_Ring_Modulator_Effect_Mono, KV_Ring_Modulator_Effect_Stereo>("RingModulator");
  register_effect<KV_Sub_Octave_Effect_Mono, KV_Sub_Octave_Effect_Stereo>("SubOctave");
  register_effect<KV_Harmonic_Generator_Effect_Mono, KV_Harmonic_Generator_Effect_Stereo>("HarmonicGenerator");
  register_effect<KV_Two_Voice_Harmonic_Generator_Effect_Mono, KV_Two_Voice_Harmonic_Generator_Effect_Stereo>(
      "TwoVoiceHarmonicGenerator");
  return true;
}();

}  // namespace
