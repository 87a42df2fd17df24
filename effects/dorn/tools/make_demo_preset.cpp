// Writes Dorn's shipped example preset: opens the Dorn component through the
// Audio Unit API, sets slot parameters and Curve and Level sequences, and
// saves the class-info state as an XML .aupreset.
//
//   dorn_make_demo_preset BUNDLE.component OUT.aupreset
#include <AudioToolbox/AudioToolbox.h>
#include <AudioUnit/KVAudioComponent.h>
#include <CoreFoundation/CoreFoundation.h>

#include <cstdio>
#include <vector>

#include "dorn_parameters.h"
#include "dorn_slot_effects.h"
#include "sequence_properties.h"
#include "sequence_record.h"
#include "sequence_shapes.h"

namespace {

struct Setting {
  AudioUnitParameterID id;
  float value;
};

// Field 0 .. 5 of slot N: Type, Frequency, Resonance, Drive, Stages, Formant.
constexpr AudioUnitParameterID slot(unsigned n, unsigned field) {
  return kDornSlotParameterBase + kDornSlotParameterCount * (n - 1) + field;
}

const Setting kSettings[] = {
    {kParam_OutputLevel, 0.7f},
    {kParam_WetDryMix, 0.85f},
    {kParam_Tempo, 110.0f},
    // 1: four-stage low pass pumped by a curve; 2: band pass at a steady level;
    // 3: formant low pass swelling over two beats; 4: high pass gated in eighths.
    {slot(1, 0), 1.0f},
    {slot(1, 1), 900.0f},
    {slot(1, 2), 0.6f},
    {slot(1, 4), 3.0f},
    {slot(2, 0), 2.0f},
    {slot(2, 1), 2200.0f},
    {slot(2, 2), 0.8f},
    {slot(3, 0), 4.0f},
    {slot(3, 5), 3.0f},
    {slot(4, 0), 3.0f},
    {slot(4, 1), 4000.0f},
    {kDornSequenceTypeId + 0, 2.0f},
    {kDornSequenceTypeId + 1, 1.0f},
    {kDornSequenceTypeId + 2, 2.0f},
    {kDornSequenceTypeId + 3, 2.0f},
    {kDornSequenceMixLevelId + 0, 0.5f},
    {kDornSequenceMixLevelId + 1, 0.2f},
    {kDornSequenceMixLevelId + 2, 0.35f},
    {kDornSequenceMixLevelId + 3, 0.3f},
};

struct Curve {
  unsigned slot;
  std::vector<float> durations, levels;
};

const Curve kCurves[] = {
    {1, {0.25f, 0.75f}, {0.0f, 1.0f, 0.0f}},
    {3, {1.0f, 1.0f}, {0.0f, 1.0f, 0.0f}},
    {4,
     {0.02f, 0.23f, 0.02f, 0.23f, 0.02f, 0.23f, 0.02f, 0.23f},
     {0.0f, 1.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f}},
};

int fail(const char* what, OSStatus status) {
  std::fprintf(stderr, "dorn_make_demo_preset: %s failed (%d)\n", what, int(status));
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: dorn_make_demo_preset BUNDLE.component OUT.aupreset\n");
    return 2;
  }
  AudioComponent component = nullptr;
  if (OSStatus s = KVAudioComponentLoadBundle(argv[1], &component); s != noErr) return fail("loading the bundle", s);
  AudioComponentInstance unit = nullptr;
  if (OSStatus s = AudioComponentInstanceNew(component, &unit); s != noErr) return fail("opening Dorn", s);
  // Initialized, as a host saves it: every sequence left alone holds the default.
  if (OSStatus s = AudioUnitInitialize(unit); s != noErr) return fail("initializing Dorn", s);

  for (const Setting& setting : kSettings)
    if (OSStatus s = AudioUnitSetParameter(unit, setting.id, kAudioUnitScope_Global, 0, setting.value, 0); s != noErr)
      return fail("setting a parameter", s);
  for (const Curve& curve : kCurves) {
    _KV_Dorn_Bezier_Sequence record;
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
