// Pell through the Audio Unit API, as a host opens it: its parameter table and
// value strings, its answers, its saved state and its shipped preset.

#include <CoreFoundation/KVRunLoopTesting.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <unistd.h>
#include <string>
#include <vector>

#include "../support/page_population.h"
#include "pell_unit_fixture.h"
#include "sequence_shapes.h"

namespace {

// Packs four characters into one integer, first character in the highest byte, so "aufx" gives
// 0x61756678. The array has five elements because a literal of four characters carries its
// terminating null. Going through uint8_t first keeps a char above 127 from sign-extending into
// the bytes above it.
constexpr SInt32 four_char_code(const char (&c)[5]) {
  return SInt32(uint32_t(uint8_t(c[0])) << 24 | uint32_t(uint8_t(c[1])) << 16 | uint32_t(uint8_t(c[2])) << 8 |
                uint8_t(c[3]));
}

// The table by its rules: five globals, seven parameters per slot (Effect 2's
// Delay reaching 5000 ms), then the sequence types and mix levels.
ParameterRow expected_row(AudioUnitParameterID id) {
  // The numbers in each row are minimum, maximum and default: Tempo runs from 20 to 400 and starts
  // at 120.
  const ParameterRow globals[] = {{"Output Level", kAudioUnitParameterUnit_LinearGain, 0, 1, 1},
                                  {"Wet/Dry Mix", kAudioUnitParameterUnit_LinearGain, -1, 1, 1},
                                  {"Sync With Host", kAudioUnitParameterUnit_Boolean, 0, 1, 0},
                                  {"Tempo", kAudioUnitParameterUnit_BPM, 20, 400, 120},
                                  {"Stereo Split", kAudioUnitParameterUnit_Boolean, 0, 1, 0}};
  const ParameterRow slot[] = {{"Type", kAudioUnitParameterUnit_Indexed, 0, 5, 0},
                               {"Rate", kAudioUnitParameterUnit_Hertz, 0, 5000, 1},
                               {"Phase", kAudioUnitParameterUnit_Generic, 0, 1, 0},
                               {"Depth", kAudioUnitParameterUnit_Milliseconds, 0, 20, 0},
                               {"Delay", kAudioUnitParameterUnit_Milliseconds, 0, 1000, 0},
                               {"Quality", kAudioUnitParameterUnit_Generic, -1, 1, 0},
                               {"Tone Factor", kAudioUnitParameterUnit_Generic, 0, 2, 1}};
  // The ids lie without gaps: 0 to 4 are the globals, 5 to 60 the eight slots of seven, 61 to 68
  // the sequence types, 69 to 76 the mix levels. The tests below write ids as plain numbers that
  // rest on this layout.
  if (id < 5) return globals[id];
  if (id < 61) {
    // For id 16, (16 - 5) % 7 = 4 picks Delay and (16 - 5) / 7 + 1 = 2 gives "Effect 2 Delay", the
    // one row whose maximum differs from its slot template.
    ParameterRow row = slot[(id - 5) % 7];
    row.name = "Effect " + std::to_string((id - 5) / 7 + 1) + " " + row.name;
    if (id == 16) row.max = 5000;
    return row;
  }
  if (id < 69) return {"Sequence " + std::to_string(id - 60) + " Type", kAudioUnitParameterUnit_Indexed, 0, 2, 0};
  // Whatever is 69 or above lands here, with no upper check, so callers keep ids below 77.
  return {"Sequence " + std::to_string(id - 68) + " Mix Level", kAudioUnitParameterUnit_MixerFaderCurve1, 0, 1, 1};
}

TEST_F(PellUnit, ParameterTable) {
  // Checks the id arithmetic of expected_row itself before the table is compared against it: the
  // exceptional row and the last slot parameter.
  EXPECT_EQ(expected_row(16).name, "Effect 2 Delay");
  EXPECT_EQ(expected_row(60).name, "Effect 8 Tone Factor");
  EXPECT_EQ(kAudioUnitParameterUnit_Milliseconds, 24u);
  expect_parameter_table(77, expected_row);
  OSStatus status;
  // The parameters are looked up in the global scope; the same id in the input scope has to be
  // answered with an error.
  info(3, status, kAudioUnitScope_Input);
  EXPECT_NE(status, noErr);
}

TEST_F(PellUnit, ValueStrings) {
  const std::vector<std::string> effect_types = {"None/Tremolo", "Vibrato",   "Reverb Delay",
                                                 "Ring Mod",     "Suboctave", "Harmonic Generator"};
  const std::vector<std::string> sequence_types = {"Off", "Level", "Curve"};
  OSStatus status;
  // The Type ids of slots 1, 2 and 8: 5 + 7k for k = 0, 1 and 7.
  for (AudioUnitParameterID id : {5u, 12u, 54u}) {
    EXPECT_EQ(value_strings(id, status), effect_types) << id;
    EXPECT_EQ(status, noErr);
  }
  for (AudioUnitParameterID id : {61u, 68u}) EXPECT_EQ(value_strings(id, status), sequence_types) << id;
  // Parameters that are not indexed, chosen at the borders: 11 and 60 are Tone Factors just before
  // an indexed id, 69 and 76 the first and last mix levels. Only the status matters here.
  for (AudioUnitParameterID id : {0u, 11u, 60u, 69u, 76u}) {
    value_strings(id, status);
    EXPECT_EQ(status, kAudioUnitErr_InvalidProperty) << id;
  }
}

TEST_F(PellUnit, TheCocoaViewPropertyNamesTheEditorBundleItCarries) {
  expect_cocoa_view("PellViewFactory");
  UInt32 version = 0;
  ASSERT_EQ(AudioComponentGetVersion(component(), &version), noErr);
  // A component version holds the major number in the upper 16 bits, then a byte each for minor
  // and patch, so this is 2.2.0.
  EXPECT_EQ(version, 0x20200u);
}

// Appends the id of each event to the vector handed over as user data. Reading mParameter is valid
// because the listener registers for parameter value changes only.
void count_events(void* events, void*, const AudioUnitEvent* event, UInt64, AudioUnitParameterValue) {
  static_cast<std::vector<AudioUnitParameterID>*>(events)->push_back(event->mArgument.mParameter.mParameterID);
}

TEST_F(PellUnit, ResetAnnouncesEveryParameterInOrder) {
  std::vector<AudioUnitParameterID> events;
  AUEventListenerRef listener = nullptr;
  ASSERT_EQ(AUEventListenerCreate(&count_events, &events, CFRunLoopGetCurrent(), kCFRunLoopDefaultMode, 0.0f, 0.0f,
                                  &listener),
            noErr);
  std::vector<AudioUnitParameterID> all;
  // Goes one id past the table: 77 is listened to but left out of the expected list, so an
  // announcement for it would make the comparison fail.
  for (AudioUnitParameterID id = 0; id < 78; ++id) {
    AudioUnitEvent event{};
    event.mEventType = kAudioUnitEvent_ParameterValueChange;
    event.mArgument.mParameter = {unit, id, kAudioUnitScope_Global, 0};
    ASSERT_EQ(AUEventListenerAddEventType(listener, nullptr, &event), noErr);
    if (id < 77) all.push_back(id);
  }
  configure(2, 512);
  ASSERT_EQ(AudioUnitInitialize(unit), noErr);
  // Delivers what configuring and initializing left pending before the list is cleared; otherwise
  // those events could be counted as the Reset's.
  KVRunLoopRunPending();
  events.clear();
  ASSERT_EQ(AudioUnitReset(unit, kAudioUnitScope_Global, 0), noErr);
  KVRunLoopRunPending();
  // Comparing whole vectors catches a missing, repeated or misplaced id alike.
  EXPECT_EQ(events, all);
  AUListenerDispose(listener);
}

// Saved under Pell's own identity and given back whole to another Pell; a
// state that names another component is refused.
TEST_F(PellUnit, StateRoundTripUnderPellsIdentity) {
  configure(2, 512);
  ASSERT_EQ(AudioUnitInitialize(unit), noErr);
  _KV_Pell_Bezier_Sequence ramp;
  init_sequence_header(ramp);
  const float durations[] = {0.5f, 1.5f}, levels[] = {0.2f, 1.0f, 0.0f};
  build_linear_sequence(ramp, durations, levels, 2);
  ASSERT_EQ(AudioUnitSetProperty(unit, kSequenceProperty_1 + 4, kAudioUnitScope_Global, 0, &ramp, sizeof ramp), noErr);
  // Above the 1000 ms limit of the other slots' Delay, so the round trip also covers Effect 2's
  // wider range.
  set_parameter(16, 4500.0f);
  // Id 33, the Type of Effect 5; id 65 below is the type of Sequence 5, the sequence set above.
  set_parameter(5 + 7 * 4, 2.0f);
  set_parameter(65, 2.0f);
  CFPropertyListRef state = save_state();
  ASSERT_NE(state, nullptr);

  auto dictionary = static_cast<CFDictionaryRef>(state);
  auto code = [&](CFStringRef key) {
    SInt32 value = 0;
    CFNumberGetValue(static_cast<CFNumberRef>(CFDictionaryGetValue(dictionary, key)), kCFNumberSInt32Type, &value);
    return value;
  };
  EXPECT_EQ(code(CFSTR("type")), four_char_code("aufx"));
  EXPECT_EQ(code(CFSTR("subtype")), four_char_code("Pell"));
  EXPECT_EQ(code(CFSTR("manufacturer")), four_char_code("KVsu"));

  AudioComponentInstance other = open();
  ASSERT_EQ(restore_state(other, state), noErr);
  for (auto [id, value] : {std::pair{16u, 4500.0f}, {33u, 2.0f}, {65u, 2.0f}}) {
    AudioUnitParameterValue back = 0.0f;
    ASSERT_EQ(AudioUnitGetParameter(other, id, kAudioUnitScope_Global, 0, &back), noErr);
    EXPECT_EQ(back, value) << id;
  }
  _KV_Pell_Bezier_Sequence back;
  UInt32 size = sizeof back;
  ASSERT_EQ(AudioUnitGetProperty(other, kSequenceProperty_1 + 4, kAudioUnitScope_Global, 0, &back, &size), noErr);
  // The sequence reads back with needs_update at -1. That field is then levelled with the
  // original's so that memcmp can compare all the remaining bytes.
  EXPECT_EQ(back.needs_update, -1);
  back.needs_update = ramp.needs_update;
  EXPECT_EQ(std::memcmp(&back, &ramp, sizeof back), 0);

  // Only the subtype is changed in a copy of a state that was just accepted, so a refusal can be
  // put down to the identity alone.
  CFMutableDictionaryRef foreign = CFDictionaryCreateMutableCopy(nullptr, 0, dictionary);
  const SInt32 dorn = four_char_code("Dorn");
  CFNumberRef subtype = CFNumberCreate(nullptr, kCFNumberSInt32Type, &dorn);
  CFDictionarySetValue(foreign, CFSTR("subtype"), subtype);
  CFRelease(subtype);
  EXPECT_NE(restore_state(other, foreign), noErr);
  CFRelease(foreign);
  CFRelease(state);
  AudioComponentInstanceDispose(other);
}

// The first two fields of statm are the total and resident sizes of the whole process, counted in
// pages. If the file can't be read, both stay 0 and so does the result.
long resident_bytes() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * sysconf(_SC_PAGESIZE);
}

// A slot's type set through the Audio Unit API, or restored with a state,
// gets its line resident on the setting thread, before any render writes it:
// at 96 kHz 480000 positions of a reverb delay, 96000 of a vibrato, 32 bytes
// each in stereo.
TEST_F(PellUnit, ASlotTypeSetOrRestoredGetsItsLineResidentAtOnce) {
  if (!system_populates_pages()) GTEST_SKIP() << "this kernel maps pages on first touch only";
  configure(2, 512, 96000.0);
  ASSERT_EQ(AudioUnitInitialize(unit), noErr);
  // Taken after Initialize, so that its own allocations don't count towards the growth.
  const long before = resident_bytes();
  set_parameter(5 + 7 * 1, 2.0f);  // Effect 2: Reverb Delay
  const long after_set = resident_bytes();
  // A lower bound of 15,360,000 bytes, since the figure covers the process and other memory may
  // grow too.
  EXPECT_GE(after_set - before, 32L * 480000);

  // Serves only to produce a state with a vibrato in Effect 3, and is gone before memory is
  // measured again.
  AudioComponentInstance other = open();
  AudioUnitSetParameter(other, 5 + 7 * 2, kAudioUnitScope_Global, 0, 1.0f, 0);  // Effect 3: Vibrato
  CFPropertyListRef state = nullptr;
  UInt32 size = sizeof state;
  ASSERT_EQ(AudioUnitGetProperty(other, kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, &state, &size), noErr);
  AudioComponentInstanceDispose(other);
  ASSERT_EQ(restore_state(state), noErr);
  CFRelease(state);
  // Measured from after_set, so the 3,072,000 bytes of the vibrato line must come on top of what
  // the reverb delay already added.
  EXPECT_GE(resident_bytes() - after_set, 32L * 96000);
}

TEST_F(PellUnit, ShippedPresetRestoresAndSoundsThroughSeveralSlotTypes) {
  CFPropertyListRef preset = read_preset(KV_PELL_DEMO_PRESET);
  ASSERT_NE(preset, nullptr);
  configure(2, 512);
  ASSERT_EQ(AudioUnitInitialize(unit), noErr);
  EXPECT_EQ(restore_state(unit, preset), noErr);
  CFRelease(preset);
  std::vector<float> types;
  // Visits the eight Type ids, 5 to 54, and keeps those that aren't pass-through; repeated types
  // count separately.
  for (AudioUnitParameterID id = 5; id < 61; id += 7)
    if (parameter(id) != 0.0f) types.push_back(parameter(id));
  EXPECT_GE(types.size(), 4u);
  // Sequence 1 must not be Off.
  EXPECT_GT(parameter(61), 0.0f);
  double energy = 0.0;
  for (int slice = 0; slice < 40; ++slice) {
    const auto out = render(512);
    for (float x : out[0]) {
      ASSERT_TRUE(std::isfinite(x));
      energy += double(x) * x;
    }
  }
  // Summed over the first channel of 40 slices, 20480 frames; a single nonzero sample of ordinary
  // size is enough to pass.
  EXPECT_GT(energy, 0.0);
}

}  // namespace
