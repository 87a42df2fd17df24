// Writes VixV2's shipped example preset: the demo preset writer applies
// its swept filter slots, Filter X and Bezier Curve and Constant sequences
// to the component and saves its state.
//
//   vixv2_make_demo_preset BUNDLE.component OUT.aupreset
#include "demo_preset_writer.h"
#include "sequence_record.h"
#include "vix_layout.h"

namespace {

constexpr AudioUnitParameterID slot(unsigned n, KV_Vix_Slot_Field field) { return kVixSlots.id(n - 1, field); }

const DemoSetting kSettings[] = {
    {kParam_OutputLevel, 0.6f},
    {kParam_WetDryMix, 0.8f},
    {kParam_Tempo, 118.0f},
    {kVixFilterXId, 0.6f},
    // 1: a resonant low pass swept every two bars, pumped by a curve; 2: a band
    // pass wobbling in half beats at a steady level; 3: a high pass swept every
    // beat, gated in eighths; 4: a slow low pass swell. The rest are off.
    {slot(1, kVixField_FilterType), kVixFilter_LowPass},
    {slot(1, kVixField_Frequency), 700.0f},
    {slot(1, kVixField_Q), 0.85f},
    {slot(1, kVixField_LfoBeats), 8.0f},
    {slot(1, kVixField_LfoDepth), 0.6f},
    {slot(2, kVixField_FilterType), kVixFilter_BandPass},
    {slot(2, kVixField_Frequency), 1500.0f},
    {slot(2, kVixField_Q), 0.9f},
    {slot(2, kVixField_LfoBeats), 0.5f},
    {slot(2, kVixField_LfoDepth), 0.3f},
    {slot(3, kVixField_FilterType), kVixFilter_HighPass},
    {slot(3, kVixField_Frequency), 3000.0f},
    {slot(3, kVixField_LfoBeats), 1.0f},
    {slot(3, kVixField_LfoDepth), 0.8f},
    {slot(4, kVixField_Frequency), 300.0f},
    {slot(4, kVixField_Q), 0.95f},
    {slot(4, kVixField_LfoBeats), 16.0f},
    {slot(4, kVixField_LfoDepth), 0.4f},
    {kVixSequenceTypeId + 0, 2.0f},
    {kVixSequenceTypeId + 1, 1.0f},
    {kVixSequenceTypeId + 2, 2.0f},
    {kVixSequenceTypeId + 3, 2.0f},
    {kVixSequenceTypeId + 4, 0.0f},
    {kVixSequenceTypeId + 5, 0.0f},
    {kVixSequenceTypeId + 6, 0.0f},
    {kVixSequenceTypeId + 7, 0.0f},
    {kVixSequenceMixLevelId + 0, 0.5f},
    {kVixSequenceMixLevelId + 1, 0.25f},
    {kVixSequenceMixLevelId + 2, 0.35f},
    {kVixSequenceMixLevelId + 3, 0.4f},
};

const DemoCurve kCurves[] = {
    {1, {0.25f, 0.75f}, {0.0f, 1.0f, 0.0f}},
    {3,
     {0.02f, 0.23f, 0.02f, 0.23f, 0.02f, 0.23f, 0.02f, 0.23f},
     {0.0f, 1.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f}},
    {4, {2.0f, 2.0f}, {0.0f, 1.0f, 0.0f}},
};

}  // namespace

int main(int argc, char** argv) {
  return write_demo_preset<_KV_Vix_Bezier_Sequence>({"vixv2_make_demo_preset", "VixV2", kSettings, kCurves}, argc,
                                                    argv);
}
