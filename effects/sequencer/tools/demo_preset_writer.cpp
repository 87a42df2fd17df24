/*
 * Drives an audio component from bundle to preset file in one pass. The bundle is loaded, an
 * instance opened and initialized, then the parameter settings and the curves go in, and the
 * resulting state is saved as XML. Helpers that talk to the unit return the first OSStatus that is
 * not noErr, and the entry function turns it into a message and exit code 1.
 */
#include "demo_preset_writer.h"

#include <AudioUnit/KVAudioComponent.h>
#include <CoreFoundation/CoreFoundation.h>

#include <cstdio>
#include <string>

#include "sequence_properties.h"
#include "sequence_record.h"
#include "sequence_shapes.h"

namespace {

// Returns 1 so that a caller can report and exit in one statement; -1 stands in where no OSStatus
// exists.
int fail(const DemoPreset& preset, const std::string& what, OSStatus status) {
  std::fprintf(stderr, "%s: %s failed (%d)\n", preset.tool, what.c_str(), int(status));
  return 1;
}

OSStatus apply_settings(AudioComponentInstance unit, std::span<const DemoSetting> settings) {
  for (const DemoSetting& setting : settings)
    if (OSStatus s = AudioUnitSetParameter(unit, setting.id, kAudioUnitScope_Global, 0, setting.value, 0); s != noErr)
      return s;
  return noErr;
}

template <class Record>
OSStatus apply_curves(AudioComponentInstance unit, std::span<const DemoCurve> curves) {
  for (const DemoCurve& curve : curves) {
    Record record;
    init_sequence_header(record);
    // The count is of segments, not levels: durations {0.25, 0.75} pass 2 and go with three
    // levels.
    build_linear_sequence(record, curve.durations.data(), curve.levels.data(), curve.durations.size());
    record.needs_update = 1;
    // Slots count from 1, so slot 3 lands on kSequenceProperty_1 + 2.
    if (OSStatus s = AudioUnitSetProperty(unit, kSequenceProperty_1 + curve.slot - 1, kAudioUnitScope_Global, 0,
                                          &record, sizeof record);
        s != noErr)
      return s;
  }
  return noErr;
}

// Writes the class-info state of `unit` to `path` as an XML property list.
int save_state(const DemoPreset& preset, AudioComponentInstance unit, const char* path) {
  CFPropertyListRef state = nullptr;
  UInt32 size = sizeof state;
  if (OSStatus s = AudioUnitGetProperty(unit, kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, &state, &size);
      s != noErr)
    return fail(preset, "saving the state", s);
  CFDataRef xml = CFPropertyListCreateData(nullptr, state, kCFPropertyListXMLFormat_v1_0, 0, nullptr);
  // The property hands over a reference the caller owns; the XML data is separate, so the state
  // can go now.
  CFRelease(state);
  if (xml == nullptr) return fail(preset, "writing the property list", -1);

  std::FILE* out = std::fopen(path, "wb");
  const size_t length = size_t(CFDataGetLength(xml));
  const bool written = out != nullptr && std::fwrite(CFDataGetBytePtr(xml), 1, length, out) == length;
  // Buffered bytes may reach the disk only at fclose, so its failure counts as a failed write.
  if (out != nullptr && std::fclose(out) != 0) return fail(preset, "closing the preset file", -1);
  CFRelease(xml);
  if (!written) return fail(preset, "writing the preset file", -1);
  return 0;
}

}  // namespace

template <class Record>
int write_demo_preset(const DemoPreset& preset, int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s BUNDLE.component OUT.aupreset\n", preset.tool);
    return 2;
  }
  const std::string product = preset.product;
  AudioComponent component = nullptr;
  if (OSStatus s = KVAudioComponentLoadBundle(argv[1], &component); s != noErr)
    return fail(preset, "loading the bundle", s);
  AudioComponentInstance unit = nullptr;
  if (OSStatus s = AudioComponentInstanceNew(component, &unit); s != noErr)
    return fail(preset, "opening " + product, s);
  // Initialized, as a host saves it: every sequence left alone holds the default.
  if (OSStatus s = AudioUnitInitialize(unit); s != noErr) return fail(preset, "initializing " + product, s);
  if (OSStatus s = apply_settings(unit, preset.settings); s != noErr) return fail(preset, "setting a parameter", s);
  if (OSStatus s = apply_curves<Record>(unit, preset.curves); s != noErr) return fail(preset, "setting a sequence", s);
  // Saving needs the live instance, so the result is kept until after the dispose.
  const int result = save_state(preset, unit, argv[2]);
  AudioComponentInstanceDispose(unit);
  return result;
}

// The template body lives here, so a further record type needs its own line to link.
template int write_demo_preset<_KV_Dorn_Bezier_Sequence>(const DemoPreset&, int, char**);
template int write_demo_preset<_KV_Vix_Bezier_Sequence>(const DemoPreset&, int, char**);
