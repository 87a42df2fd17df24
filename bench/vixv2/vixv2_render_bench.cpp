// VixV2's render through the Audio Unit API, stereo in 512-frame slices at 48
// and 96 kHz, reported as ns per frame and times real time: Filter X on (two
// stages in every slot), every LFO running at full depth, every slot on a
// Constant sequence; and the same after ten seconds of silence (a slowdown
// there would point at denormals).
#include <benchmark/benchmark.h>

#include "component_render.h"
#include "mix_law.h"
#include "vix_layout.h"

namespace {

// Filter X on, every LFO at full depth, every slot on a Constant sequence or
// on the 100-segment curve; initialized.
class VixV2_Render : public ComponentRender {
 public:
  explicit VixV2_Render(double rate, KV_Sequence_Type sequences = kSequence_Level)
      : ComponentRender(KV_VIXV2_COMPONENT_PATH, rate) {
    if (!ready()) return;
    set(1, 0.7f);  // Wet/Dry
    set(kVixFilterXId, 1.0f);
    for (unsigned k = 0; k < 8; ++k) {
      set(kVixSlots.id(k, kVixField_FilterType), float(k % 3));
      set(kVixSlots.id(k, kVixField_Q), 0.9f);
      set(kVixSlots.id(k, kVixField_LfoBeats), 0.25f + 0.5f * float(k));
      set(kVixSlots.id(k, kVixField_LfoDepth), 1.0f);
      set(kVixSequenceMixLevelId + k, 0.5f);
      set(kVixSequenceTypeId + k, float(sequences));
      if (sequences == kSequence_Curve) set_curve<_KV_Vix_Bezier_Sequence>(k + 1);
    }
    initialize();
  }
};

void measure(benchmark::State& state, VixV2_Render& vix) {
  if (!vix.ready()) {
    state.SkipWithError("VixV2 component not found");
    return;
  }
  measure_slices(state, vix);
}

// Argument: sample rate.
void BM_VixV2StereoFilterXAllLfos(benchmark::State& state) {
  VixV2_Render vix(double(state.range(0)));
  measure(state, vix);
}
BENCHMARK(BM_VixV2StereoFilterXAllLfos)->Arg(48000)->Arg(96000);

void BM_VixV2StereoFilterXAllLfosOnCurves(benchmark::State& state) {
  VixV2_Render vix(double(state.range(0)), kSequence_Curve);
  measure(state, vix);
}
BENCHMARK(BM_VixV2StereoFilterXAllLfosOnCurves)->Arg(48000)->Arg(96000);

void BM_VixV2StereoSilentTail(benchmark::State& state) {
  VixV2_Render vix(double(state.range(0)));
  if (vix.ready()) {
    vix.run(1.0);
    vix.set_input(0.0f);
    vix.run(10.0);
  }
  measure(state, vix);
}
BENCHMARK(BM_VixV2StereoSilentTail)->Arg(48000)->Arg(96000);

}  // namespace
