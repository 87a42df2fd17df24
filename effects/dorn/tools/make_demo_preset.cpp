// Writes Dorn's shipped example preset: the demo preset writer applies
// its slot parameters and Curve and Level sequences to the component and
// saves its state.
//
//   dorn_make_demo_preset BUNDLE.component OUT.aupreset
#include "demo_preset_writer.h"
#include "dorn_layout.h"
#include "sequence_record.h"

namespace {

constexpr AudioUnitParameterID slot(unsigned n, KV_Dorn_Slot_Field field) { return kDornSlots.id(n - 1, field); }

const DemoSetting kSettings[] = {
    {kParam_OutputLevel, 0.7f},
    {kParam_WetDryMix, 0.85f},
    {kParam_Tempo, 110.0f},
    // 1: four-stage low pass pumped by a curve; 2: band pass at a steady level;
    // 3: formant low pass swelling over two beats; 4: high pass gated in eighths.
    {slot(1, kDornSlot_Type), kDornEffect_LowPass},
    {slot(1, kDornSlot_Frequency), 900.0f},
    {slot(1, kDornSlot_Resonance), 0.6f},
    {slot(1, kDornSlot_Stages), 3.0f},
    {slot(2, kDornSlot_Type), kDornEffect_BandPass},
    {slot(2, kDornSlot_Frequency), 2200.0f},
    {slot(2, kDornSlot_Resonance), 0.8f},
    {slot(3, kDornSlot_Type), kDornEffect_FormantLowPass},
    {slot(3, kDornSlot_Formant), 3.0f},
    {slot(4, kDornSlot_Type), kDornEffect_HighPass},
    {slot(4, kDornSlot_Frequency), 4000.0f},
    {kDornSequenceTypeId + 0, 2.0f},
    {kDornSequenceTypeId + 1, 1.0f},
    {kDornSequenceTypeId + 2, 2.0f},
    {kDornSequenceTypeId + 3, 2.0f},
    {kDornSequenceMixLevelId + 0, 0.5f},
    {kDornSequenceMixLevelId + 1, 0.2f},
    {kDornSequenceMixLevelId + 2, 0.35f},
    {kDornSequenceMixLevelId + 3, 0.3f},
};

const DemoCurve kCurves[] = {
    {1, {0.25f, 0.75f}, {0.0f, 1.0f, 0.0f}},
    {3, {1.0f, 1.0f}, {0.0f, 1.0f, 0.0f}},
    {4,
     {0.02f, 0.23f, 0.02f, 0.23f, 0.02f, 0.23f, 0.02f, 0.23f},
     {0.0f, 1.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f}},
};

}  // namespace

int main(int argc, char** argv) {
  return write_demo_preset<_KV_Dorn_Bezier_Sequence>({"dorn_make_demo_preset", "Dorn", kSettings, kCurves}, argc, argv);
}
