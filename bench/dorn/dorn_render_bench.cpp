// Dorn's render through the Audio Unit API, stereo, reported as ns per frame
// and times real time:
// - at 48 kHz in 512-frame slices with all eight slots on Curve sequences of
//   100 cubic segments, so that the envelope evaluation dominates;
// - the worst case of the filters: eight four-stage formant band-pass slots, at
//   48 and 96 kHz in 64- and 512-frame slices;
// each also after ten seconds of silence (a slowdown there would point at
// denormals).
#include <benchmark/benchmark.h>


#include "component_render.h"
#include "sequence_record.h"
#include "sequence_shapes.h"

namespace {

_KV_Dorn_Bezier_Sequence hundred_segment_curve(unsigned slot) {
  _KV_Dorn_Bezier_Sequence record;
  build_hundred_segment_curve(record, slot);
  return record;
}

// All eight slots on Curve sequences of 100 segments, initialized.
class Dorn_Render : public ComponentRender {
 public:
  Dorn_Render(double rate, UInt32 frames) : ComponentRender(KV_DORN_COMPONENT_PATH, rate, frames) {
    if (!ready()) return;
    set(1, 0.7f);    // Wet/Dry Mix
    set(3, 137.0f);  // Tempo
    for (unsigned k = 0; k < 8; ++k) {
      set(53 + k, 2.0f);  // Curve
      set(61 + k, 0.8f);
      const auto record = hundred_segment_curve(k);
      set_sequence(k + 1, &record, sizeof record);
    }
    initialize();
  }

  // Every slot a four-stage "Formant Band Pass" at full resonance and drive.
  void use_formant_band_pass() {
    for (unsigned k = 0; k < 8; ++k) {
      const AudioUnitParameterID slot = 5 + 6 * k;
      set(slot, 5.0f);      // Formant Band Pass
      set(slot + 2, 1.0f);  // Resonance
      set(slot + 3, 1.0f);  // Drive
      set(slot + 4, 3.0f);  // four stages
      set(slot + 5, float(k));
    }
  }
};

void measure(benchmark::State& state, Dorn_Render& dorn) {
  if (!dorn.ready()) {
    state.SkipWithError("Dorn component not found");
    return;
  }
  measure_slices(state, dorn);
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
