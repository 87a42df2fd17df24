// Writes VixV2's shipped example preset: opens the VixV2 component through the
// Audio Unit API, sets swept filter slots, Filter X and Bezier Curve and
// Constant sequences, and saves the class-info state as an XML .aupreset.
//
//   vixv2_make_demo_preset BUNDLE.component OUT.aupreset
#include <AudioToolbox/AudioToolbox.h>
#include <AudioUnit/KVAudioComponent.h>
#include <CoreFoundation/CoreFoundation.h>

#include <cstdio>
#include <vector>

#include "sequence_properties.h"
#include "sequence_record.h"
#include "sequence_shapes.h"
#include "vix_parameters.h"
#include "vix_slot_stage.h"

namespace {

struct Setting {
  AudioUnitParameterID id;
  float value;
};

constexpr AudioUnitParameterID slot(unsigned n, KV_Vix_Slot_Field field) {
  return kVixSlotParameterBase + kVixSlotParameterCount * (n - 1) + field;
}

const Setting kSettings[] = {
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
    {slot(1, kVixField_LfoRate), 8.0f},
    {slot(1, kVixField_LfoDepth), 0.6f},
    {slot(2, kVixField_FilterType), kVixFilter_BandPass},
    {slot(2, kVixField_Frequency), 1500.0f},
    {slot(2, kVixField_Q), 0.9f},
    {slot(2, kVixField_LfoRate), 0.5f},
    {slot(2, kVixField_LfoDepth), 0.3f},
    {slot(3, kVixField_FilterType), kVixFilter_HighPass},
    {slot(3, kVixField_Frequency), 3000.0f},
    {slot(3, kVixField_LfoRate), 1.0f},
    {slot(3, kVixField_LfoDepth), 0.8f},
    {slot(4, kVixField_Frequency), 300.0f},
    {slot(4, kVixField_Q), 0.95f},
    {slot(4, kVixField_LfoRate), 16.0f},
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

struct Curve {
  unsigned slot;
  std::vector<float> durations, levels;
};

const Curve kCurves[] = {
    {1, {0.25f, 0.75f}, {0.0f, 1.0f, 0.0f}},
    {3,
     {0.02f, 0.23f, 0.02f, 0.23f, 0.02f, 0.23f, 0.02f, 0.23f},
     {0.0f, 1.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f}},
    {4, {2.0f, 2.0f}, {0.0f, 1.0f, 0.0f}},
};

int fail(const char* what, OSStatus status) {
  std::fprintf(stderr, "vixv2_make_demo_preset: %s failed (%d)\n", what, int(status));
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: vixv2_make_demo_preset BUNDLE.component OUT.aupreset\n");
    return 2;
  }
  AudioComponent component = nullptr;
  if (OSStatus s = KVAudioComponentLoadBundle(argv[1], &component); s != noErr) return fail("loading the bundle", s);
  AudioComponentInstance unit = nullptr;
  if (OSStatus s = AudioComponentInstanceNew(component, &unit); s != noErr) return fail("opening VixV2", s);
  // Initialized, as a host saves it: every sequence left alone holds the default.
  if (OSStatus s = AudioUnitInitialize(unit); s != noErr) return fail("initializing VixV2", s);

  for (const Setting& setting : kSettings)
    if (OSStatus s = AudioUnitSetParameter(unit, setting.id, kAudioUnitScope_Global, 0, setting.value, 0); s != noErr)
      return fail("setting a parameter", s);
  for (const Curve& curve : kCurves) {
    _KV_Vix_Bezier_Sequence record;
    init_sequence_header(record);
    build_linear_sequence(record, curve.durations.data(), curve.levels.data(), curve.durations.size());
    record.needs_update = 1;
    if (OSStatus s = AudioUnitSetProperty(unit, kSequenceProperty_1 + curve.slot - 1, kAudioUnitScope_Global, 0,
                                          &record, sizeof record);
        s != noErr)
      return fail("setting a sequence", s);
  }

  CFPropertyListRef state = nullptr;
  UInt32 size = sizeof state;
  if (OSStatus s = AudioUnitGetProperty(unit, kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, &state, &size);
      s != noErr)
    return fail("saving the state", s);
  CFDataRef xml = CFPropertyListCreateData(nullptr, state, kCFPropertyListXMLFormat_v1_0, 0, nullptr);
  CFRelease(state);
  AudioComponentInstanceDispose(unit);
  if (xml == nullptr) return fail("writing the property list", -1);

  std::FILE* out = std::fopen(argv[2], "wb");
  const size_t length = size_t(CFDataGetLength(xml));
  const bool written = out != nullptr && std::fwrite(CFDataGetBytePtr(xml), 1, length, out) == length;
  if (out != nullptr && std::fclose(out) != 0) return fail("closing the preset file", -1);
  CFRelease(xml);
  if (!written) return fail("writing the preset file", -1);
  return 0;
}
