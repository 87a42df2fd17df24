// Writes Pell's shipped example preset: opens the Pell component through the
// Audio Unit API, sets slot parameters and Curve and Level sequences, and
// saves the class-info state as an XML .aupreset.
//
//   pell_make_demo_preset BUNDLE.component OUT.aupreset
#include <AudioToolbox/AudioToolbox.h>
#include <AudioUnit/KVAudioComponent.h>
#include <CoreFoundation/CoreFoundation.h>

#include <cstdio>
#include <vector>

#include "pell_parameters.h"
#include "pell_slot_effects.h"
#include "sequence_properties.h"
#include "sequence_record.h"
#include "sequence_shapes.h"

namespace {

struct Setting {
  AudioUnitParameterID id;
  float value;
};

constexpr AudioUnitParameterID slot(unsigned n, KV_Pell_Slot_Field field) {
  return kPellSlotParameterBase + kPellSlotParameterCount * (n - 1) + field;
}

const Setting kSettings[] = {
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

struct Curve {
  unsigned slot;
  std::vector<float> durations, levels;
};

const Curve kCurves[] = {
    {1, {1.0f, 1.0f}, {0.0f, 1.0f, 0.0f}},
    {3,
     {0.02f, 0.23f, 0.02f, 0.23f, 0.02f, 0.23f, 0.02f, 0.23f},
     {0.0f, 1.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f}},
    {4, {0.25f, 0.75f}, {0.0f, 1.0f, 0.0f}},
};

int fail(const char* what, OSStatus status) {
  std::fprintf(stderr, "pell_make_demo_preset: %s failed (%d)\n", what, int(status));
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: pell_make_demo_preset BUNDLE.component OUT.aupreset\n");
    return 2;
  }
  AudioComponent component = nullptr;
  if (OSStatus s = KVAudioComponentLoadBundle(argv[1], &component); s != noErr) return fail("loading the bundle", s);
  AudioComponentInstance unit = nullptr;
  if (OSStatus s = AudioComponentInstanceNew(component, &unit); s != noErr) return fail("opening Pell", s);
  // Initialized, as a host saves it: every sequence left alone holds the default.
  if (OSStatus s = AudioUnitInitialize(unit); s != noErr) return fail("initializing Pell", s);

  for (const Setting& setting : kSettings)
    if (OSStatus s = AudioUnitSetParameter(unit, setting.id, kAudioUnitScope_Global, 0, setting.value, 0); s != noErr)
      return fail("setting a parameter", s);
  for (const Curve& curve : kCurves) {
    _KV_Pell_Bezier_Sequence record;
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
