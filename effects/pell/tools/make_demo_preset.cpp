// Writes Pell's shipped example preset: the demo preset writer applies
// its slot parameters and Curve and Level sequences to the component and
// saves its state.
//
//   pell_make_demo_preset BUNDLE.component OUT.aupreset
#include "demo_preset_writer.h"
#include "pell_layout.h"
#include "sequence_record.h"

namespace {

constexpr AudioUnitParameterID slot(unsigned n, KV_Pell_Slot_Field field) { return kPellSlots.id(n - 1, field); }

const DemoSetting kSettings[] = {
    {kParam_OutputLevel, 0.7f},
    {kParam_WetDryMix, 0.6f},
    {kParam_Tempo, 100.0f},
    // 1: a slow vibrato swelling over two beats; 2: a steady reverb delay of
    // 120 ms; 3: a ring modulator at 300 Hz gated in eighths; 4: the octave above
    // pumping on every beat; 5: the octave below at a steady level.
    {slot(1, kPellSlot_Type), kPellEffect_Vibrato},
    {slot(1, kPellSlot_Rate), 5.0f},
    {slot(1, kPellSlot_Depth), 3.0f},
    {slot(1, kPellSlot_Delay), 5.0f},
    {slot(2, kPellSlot_Type), kPellEffect_ReverbDelay},
    {slot(2, kPellSlot_Rate), 0.3f},
    {slot(2, kPellSlot_Depth), 2.0f},
    {slot(2, kPellSlot_Delay), 120.0f},
    {slot(2, kPellSlot_Quality), 0.6f},
    {slot(3, kPellSlot_Type), kPellEffect_RingMod},
    {slot(3, kPellSlot_Rate), 300.0f},
    {slot(4, kPellSlot_Type), kPellEffect_HarmonicGenerator},
    {slot(4, kPellSlot_ToneFactor), 1.0f},
    {slot(5, kPellSlot_Type), kPellEffect_Suboctave},
    {kPellSequenceTypeId + 0, 2.0f},
    {kPellSequenceTypeId + 1, 1.0f},
    {kPellSequenceTypeId + 2, 2.0f},
    {kPellSequenceTypeId + 3, 2.0f},
    {kPellSequenceTypeId + 4, 1.0f},
    {kPellSequenceMixLevelId + 0, 0.5f},
    {kPellSequenceMixLevelId + 1, 0.35f},
    {kPellSequenceMixLevelId + 2, 0.3f},
    {kPellSequenceMixLevelId + 3, 0.3f},
    {kPellSequenceMixLevelId + 4, 0.4f},
};

const DemoCurve kCurves[] = {
    {1, {1.0f, 1.0f}, {0.0f, 1.0f, 0.0f}},
    {3,
     {0.02f, 0.23f, 0.02f, 0.23f, 0.02f, 0.23f, 0.02f, 0.23f},
     {0.0f, 1.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f}},
    {4, {0.25f, 0.75f}, {0.0f, 1.0f, 0.0f}},
};

}  // namespace

int main(int argc, char** argv) {
  return write_demo_preset<_KV_Pell_Bezier_Sequence>({"pell_make_demo_preset", "Pell", kSettings, kCurves}, argc, argv);
}
