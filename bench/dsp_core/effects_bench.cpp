// Cost of the modulation effects: ns per sample for Mono and Stereo at 44.1 and
// 96 kHz in blocks of 1, 64 and 512 frames, fresh and after 10 s of silence
// (denormals flushed as the render call does); at 96 kHz, Reset time with
// nothing written and after a second of noise, and the memory that
// construction and the first Reset make resident.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#if defined(__SSE2__)
#include <pmmintrin.h>
#include <xmmintrin.h>
#endif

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

long resident_bytes() {
  long pages = 0, resident = 0;
  std::FILE* statm = std::fopen("/proc/self/statm", "r");
  if (statm == nullptr) return 0;
  if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
  std::fclose(statm);
  return resident * sysconf(_SC_PAGESIZE);
}

// Reset at 96 kHz of an effect that nothing wrote since its last reset (as
// every effect of a slot that runs another type), and what construction and
// the first reset make resident: the stores' pages are mapped on demand, so
// only what is written counts.
template <class E>
void reset(benchmark::State& state) {
  constexpr float kT = 1.0f / 96000.0f;
  const long before_construction = resident_bytes();
  auto e = configured<E>(kT);
  state.counters["resident_bytes_constructed"] = static_cast<double>(resident_bytes() - before_construction);
  e->set_sample_period(kT);
  state.counters["resident_bytes_after_reset"] = static_cast<double>(resident_bytes() - before_construction);
  for (auto _ : state) e->set_sample_period(kT);
}

// Reset at 96 kHz after a second of noise: it clears what the second wrote.
template <class E>
void reset_after_use(benchmark::State& state) {
  constexpr float kT = 1.0f / 96000.0f;
  const Flush_Denormals flush;
  auto e = configured<E>(kT);
  const auto signal = noise(96000);
  std::vector<float> l(signal.size()), r(signal.size());
  for (auto _ : state) {
    state.PauseTiming();
    l = r = signal;
    run(*e, l, r, static_cast<unsigned>(l.size()));
    state.ResumeTiming();
    e->set_sample_period(kT);
  }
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
  // A fixed count: each reset needs a second of processing before it.
  benchmark::RegisterBenchmark((name + "_Stereo/reset_after_1s/96000Hz").c_str(), reset_after_use<Stereo>)
      ->Iterations(20)
      ->Unit(benchmark::kMicrosecond);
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
