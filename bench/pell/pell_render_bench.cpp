// Pell through the Audio Unit API, stereo in 512-frame slices:
// - render cost as ns per frame and times real time at 48 and 96 kHz with
//   eight harmonic generators (the heaviest slot type), with eight all-pass
//   vibrators at their longest delay (5 s for Effect 2, 1 s for the others),
//   and each after ten seconds of silence (a slowdown there would point at
//   denormals); and with eight harmonic generators on Curve sequences;
// - the slowest 64-frame slices at 48 kHz and the page faults render calls
//   take after the first slice, with eight all-pass vibrators and with eight
//   harmonic generators;
// - resident memory and time of Initialize and of Reset, with only
//   pass-through slots in use and with every slot in use, each measured in a
//   fresh run of this program so that nothing the allocator kept from an
//   earlier measurement counts.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "component_render.h"
#include "mix_law.h"
#include "pell_layout.h"
#include "pell_slot_effects.h"

namespace {

// Every slot's type and the settings that make it cost most.
enum class Slots { pass_through, harmonic_generators, allpass_vibrators, mixed };

// Every slot of the given types, on a Level sequence or on the 100-segment
// curve; not yet initialized.
class Pell_Render : public ComponentRender {
 public:
  Pell_Render(double rate, Slots slots, KV_Sequence_Type sequences = kSequence_Level, UInt32 frames = kMaxFrames)
      : ComponentRender(KV_PELL_COMPONENT_PATH, rate, frames) {
    if (!ready()) return;
    set(kParam_WetDryMix, 0.7f);
    for (unsigned k = 0; k < 8; ++k) {
      set(kPellSequenceTypeId + k, float(sequences));
      if (sequences == kSequence_Curve) set_curve<_KV_Pell_Bezier_Sequence>(k + 1);
      set(kPellSequenceMixLevelId + k, 0.5f);
      set_slot(k, kPellSlot_Type, float(type_of(slots, k)));
      set_slot(k, kPellSlot_Rate, 0.5f);
      set_slot(k, kPellSlot_Depth, 20.0f);
      set_slot(k, kPellSlot_Delay, 5000.0f);  // held at 1000 ms but for Effect 2
      set_slot(k, kPellSlot_Quality, 0.7f);
      set_slot(k, kPellSlot_ToneFactor, 1.5f);
    }
  }

 private:
  static KV_Pell_Effect_Type type_of(Slots slots, unsigned k) {
    switch (slots) {
      case Slots::pass_through:
        return kPellEffect_None;
      case Slots::harmonic_generators:
        return kPellEffect_HarmonicGenerator;
      case Slots::allpass_vibrators:
        return kPellEffect_ReverbDelay;
      case Slots::mixed:
        break;
    }
    // Every type twice over the eight slots but the pass-through; Effect 2, the
    // longest line, an all-pass vibrator.
    static constexpr KV_Pell_Effect_Type kMixed[8] = {
        kPellEffect_Vibrato,           kPellEffect_ReverbDelay, kPellEffect_RingMod, kPellEffect_Suboctave,
        kPellEffect_HarmonicGenerator, kPellEffect_ReverbDelay, kPellEffect_Vibrato, kPellEffect_HarmonicGenerator};
    return kMixed[k];
  }
  void set_slot(unsigned k, KV_Pell_Slot_Field field, float value) { set(kPellSlots.id(k, field), value); }
};

void measure(benchmark::State& state, Pell_Render& pell) {
  if (!pell.ready() || !pell.initialize()) {
    state.SkipWithError("Pell component not found or not initialized");
    return;
  }
  measure_slices(state, pell);
}

// Arguments: sample rate, slot types, whether ten seconds of silence come first.
void BM_PellRender(benchmark::State& state) {
  Pell_Render pell(double(state.range(0)), Slots(state.range(1)));
  if (state.range(2) && pell.ready() && pell.initialize()) {
    pell.run(1.0);
    pell.set_input(0.0f);
    pell.run(10.0);
  }
  measure(state, pell);
}
BENCHMARK(BM_PellRender)
    ->ArgNames({"rate", "slots", "after_silence"})
    ->ArgsProduct({{48000, 96000},
                   {int(Slots::harmonic_generators), int(Slots::allpass_vibrators), int(Slots::pass_through)},
                   {0, 1}});

// The worst case: eight harmonic generators on Curve sequences. Argument: sample rate.
void BM_PellHarmonicGeneratorsOnCurves(benchmark::State& state) {
  Pell_Render pell(double(state.range(0)), Slots::harmonic_generators, kSequence_Curve);
  measure(state, pell);
}
BENCHMARK(BM_PellHarmonicGeneratorsOnCurves)->Arg(48000)->Arg(96000);

// The slowest 64-frame slices and the page faults of render calls over five
// seconds at 48 kHz, with the slot types set before the first render. Argument: slot types.
void BM_PellSlowestSlice(benchmark::State& state) {
  Pell_Render pell(48000.0, Slots(state.range(0)), kSequence_Level, 64);
  if (!pell.ready() || !pell.initialize()) {
    state.SkipWithError("Pell component not found or not initialized");
    return;
  }
  measure_slowest_slices(state, pell, 5.0);
}
BENCHMARK(BM_PellSlowestSlice)
    ->ArgName("slots")
    ->Arg(int(Slots::allpass_vibrators))
    ->Arg(int(Slots::harmonic_generators))
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// ---- memory and lifecycle --------------------------------------------------

long resident_bytes() {
  long pages = 0, resident = 0;
  std::FILE* statm = std::fopen("/proc/self/statm", "r");
  if (statm == nullptr) return -1;
  const bool read = std::fscanf(statm, "%ld %ld", &pages, &resident) == 2;
  std::fclose(statm);
  return read ? resident * sysconf(_SC_PAGESIZE) : -1;
}

struct Lifecycle_Figures {
  double initialize_ms, reset_ms, used_reset_ms;
  double mb_opened, mb_initialized, mb_reset, mb_used, mb_used_reset;
};

constexpr const char* kLifecycleArgument = "--lifecycle";

// The growth of the resident set over the process before Pell was opened: after
// opening it, after Initialize, after a Reset, after six seconds of rendering
// (every line of the slots in use filled) and after one more Reset.
Lifecycle_Figures measure_lifecycle(double rate, Slots slots, bool& ok) {
  Lifecycle_Figures f{};
  const double MB = 1024.0 * 1024.0;
  const long base = resident_bytes();
  auto elapsed_ms = [](auto step) {
    const auto start = std::chrono::steady_clock::now();
    step();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  };
  Pell_Render pell(rate, slots);
  ok = pell.ready();
  f.mb_opened = double(resident_bytes() - base) / MB;
  f.initialize_ms = elapsed_ms([&] { ok = ok && pell.initialize(); });
  f.mb_initialized = double(resident_bytes() - base) / MB;
  f.reset_ms = elapsed_ms([&] { ok = ok && pell.reset(); });
  f.mb_reset = double(resident_bytes() - base) / MB;
  pell.run(6.0);
  f.mb_used = double(resident_bytes() - base) / MB;
  f.used_reset_ms = elapsed_ms([&] { ok = ok && pell.reset(); });
  f.mb_used_reset = double(resident_bytes() - base) / MB;
  return f;
}

// Runs the measurement in a fresh run of this program, so that nothing the
// allocator kept from the benchmarks before counts; the figures come back
// through a pipe.
bool lifecycle_in_fresh_process(double rate, Slots slots, Lifecycle_Figures& figures) {
  int channel[2];
  if (pipe(channel) != 0) return false;
  const pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    dup2(channel[1], STDOUT_FILENO);
    close(channel[0]);
    close(channel[1]);
    const std::string rate_text = std::to_string(rate), slots_text = std::to_string(int(slots));
    execl("/proc/self/exe", "pell_render_bench", kLifecycleArgument, rate_text.c_str(), slots_text.c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  close(channel[1]);
  const bool read_all = read(channel[0], &figures, sizeof figures) == ssize_t(sizeof figures);
  close(channel[0]);
  int status = 0;
  waitpid(child, &status, 0);
  return read_all && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Arguments: sample rate, slot types. One run: the figures come from the child.
void BM_PellLifecycle(benchmark::State& state) {
  Lifecycle_Figures f{};
  for (auto _ : state)
    if (!lifecycle_in_fresh_process(double(state.range(0)), Slots(state.range(1)), f)) {
      state.SkipWithError("the measuring process failed");
      return;
    }
  state.counters["initialize_ms"] = f.initialize_ms;
  state.counters["reset_ms"] = f.reset_ms;
  state.counters["reset_after_use_ms"] = f.used_reset_ms;
  state.counters["MB_after_open"] = f.mb_opened;
  state.counters["MB_after_initialize"] = f.mb_initialized;
  state.counters["MB_after_reset"] = f.mb_reset;
  state.counters["MB_after_6s_render"] = f.mb_used;
  state.counters["MB_after_render_and_reset"] = f.mb_used_reset;
}
BENCHMARK(BM_PellLifecycle)
    ->ArgNames({"rate", "slots"})
    ->ArgsProduct({{44100, 96000}, {int(Slots::pass_through), int(Slots::allpass_vibrators), int(Slots::mixed)}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

// With the lifecycle argument, one measurement, its figures written to standard
// output; otherwise the benchmarks.
int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], kLifecycleArgument) == 0) {
    bool ok = false;
    const Lifecycle_Figures f = measure_lifecycle(std::atof(argv[2]), Slots(std::atoi(argv[3])), ok);
    return ok && write(STDOUT_FILENO, &f, sizeof f) == ssize_t(sizeof f) ? 0 : 1;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
