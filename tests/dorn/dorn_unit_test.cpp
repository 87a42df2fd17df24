/*
 * Opens the built component through the Audio Unit API and checks its parameter table, properties,
 * sequence records, saved state, parameter events and rendered sound. Settings and sequences go in
 * first, then configure, AudioUnitInitialize and render, since a unit renders only once it is
 * initialized; a few tests depart from that order to show what survives it. The state tests save,
 * overwrite with other values and then restore, so that a value that comes back can only come from
 * the saved state. The event tests deliver and drop what is already queued before the step they
 * measure.
 */
#include <CoreFoundation/KVRunLoopTesting.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "../support/sequence_state_unit.h"
#include "dorn_unit_fixture.h"
#include "sequence_evaluator.h"
#include "sequence_shapes.h"

namespace {

// Also serves as the template argument of DornState's base, so the state helpers build their
// records with it. Tests tell records apart by the level given here, which they read back from
// segment_H[0].
_KV_Dorn_Bezier_Sequence shaped(float first_level) { return shaped_sequence<_KV_Dorn_Bezier_Sequence>(first_level, 2); }

// The table by its rules: five globals, six parameters per slot, then the
// sequence types and mix levels.
ParameterRow expected_row(AudioUnitParameterID id) {
  // Each row reads name, unit, minimum, maximum, default. The position in the array is the
  // parameter ID, so a row may not be moved.
  const ParameterRow globals[] = {{"Output Level", kAudioUnitParameterUnit_LinearGain, 0, 1, 1},
                                  {"Wet/Dry Mix", kAudioUnitParameterUnit_LinearGain, -1, 1, 1},
                                  {"Sync With Host", kAudioUnitParameterUnit_Boolean, 0, 1, 0},
                                  {"Tempo", kAudioUnitParameterUnit_BPM, 20, 400, 120},
                                  {"Stereo Split", kAudioUnitParameterUnit_Boolean, 0, 1, 0}};
  // One slot's parameters in ID order. The names lack the "Effect n" prefix, which is added once
  // the slot is known.
  const ParameterRow slot[] = {{"Type", kAudioUnitParameterUnit_Indexed, 0, 5, 0},
                               {"Frequency", kAudioUnitParameterUnit_Hertz, 0, 16000, 800},
                               {"Resonance", kAudioUnitParameterUnit_Generic, 0, 1, 0.5f},
                               {"Drive", kAudioUnitParameterUnit_Generic, 0, 1, 0.333f},
                               {"Stages", kAudioUnitParameterUnit_Indexed, 0, 3, 0},
                               {"Formant", kAudioUnitParameterUnit_Indexed, 0, 9, 0}};
  // There is no upper bound check: an ID above 68 would get the made-up name "Sequence 9 Mix
  // Level" or higher, so callers must stay below 69.
  if (id < 5) return globals[id];
  if (id < 53) {
    // IDs 5 to 52 are eight runs of six. For 48, 48 - 5 = 43; 43 % 6 = 1 picks Frequency and 43 /
    // 6 + 1 = 8 names the slot, giving "Effect 8 Frequency".
    ParameterRow row = slot[(id - 5) % 6];
    row.name = "Effect " + std::to_string((id - 5) / 6 + 1) + " " + row.name;
    return row;
  }
  // IDs 53 to 60 are the types of sequences 1 to 8, and 61 to 68 their mix levels, so the
  // subtracted number is one less than the first ID of each run.
  if (id < 61) return {"Sequence " + std::to_string(id - 52) + " Type", kAudioUnitParameterUnit_Indexed, 0, 2, 0};
  return {"Sequence " + std::to_string(id - 60) + " Mix Level", kAudioUnitParameterUnit_MixerFaderCurve1, 0, 1, 1};
}

TEST_F(DornUnit, ParameterTable) {
  // Two names written out by hand check the arithmetic of expected_row itself, before the
  // component is compared with it.
  EXPECT_EQ(expected_row(48).name, "Effect 8 Frequency");
  EXPECT_EQ(expected_row(68).name, "Sequence 8 Mix Level");
  expect_parameter_table(69, expected_row);
  OSStatus status;
  // The same ID asked for in another scope must be refused, as parameter 3 belongs to the global
  // scope.
  info(3, status, kAudioUnitScope_Input);
  EXPECT_EQ(status, kAudioUnitErr_InvalidParameter);
}

TEST_F(DornUnit, ValueStrings) {
  const std::vector<std::string> effect_types = {"None/Tremolo", "Low Pass",         "Band Pass",
                                                 "High Pass",    "Formant Low Pass", "Formant Band Pass"};
  const std::vector<std::string> sequence_types = {"Off", "Level", "Curve"};
  OSStatus status;
  // The Type parameters of slots 1, 2 and 8: the last is 5 + 7 * 6 = 47.
  for (AudioUnitParameterID id : {5u, 11u, 47u}) {
    EXPECT_EQ(value_strings(id, status), effect_types) << id;
    EXPECT_EQ(status, noErr);
  }
  for (AudioUnitParameterID id : {53u, 60u}) EXPECT_EQ(value_strings(id, status), sequence_types);
  // One ID of each kind without strings. 12 is a Frequency and 52 is slot 8's Formant, which has
  // no names to offer although its unit is Indexed; 61 and 68 are the ends of the mix levels.
  for (AudioUnitParameterID id : {0u, 12u, 52u, 61u, 68u}) {
    value_strings(id, status);
    EXPECT_EQ(status, kAudioUnitErr_InvalidProperty) << id;
  }
}

TEST_F(DornUnit, PropertyAnswers) {
  expect_cocoa_view("DornViewFactory");
  UInt32 size = 0;
  Boolean writable = true;
  // The sequences are properties 80101 to 80108, so this asks about sequence 5. The 6020 bytes are
  // a whole record of 1505 four-byte words.
  ASSERT_EQ(AudioUnitGetPropertyInfo(unit, 80105, kAudioUnitScope_Global, 0, &size, &writable), noErr);
  EXPECT_EQ(size, 6020u);
  EXPECT_TRUE(writable);
  // One past the eighth sequence.
  EXPECT_EQ(AudioUnitGetPropertyInfo(unit, 80109, kAudioUnitScope_Global, 0, &size, &writable),
            kAudioUnitErr_InvalidProperty);

  // Room for three entries where two are expected, so that a third would show in the returned size
  // instead of being cut off.
  AUChannelInfo channels[3] = {};
  size = sizeof channels;
  ASSERT_EQ(
      AudioUnitGetProperty(unit, kAudioUnitProperty_SupportedNumChannels, kAudioUnitScope_Global, 0, channels, &size),
      noErr);
  ASSERT_EQ(size, 2 * sizeof(AUChannelInfo));
  EXPECT_EQ(channels[0].inChannels, 1);
  EXPECT_EQ(channels[0].outChannels, 1);
  EXPECT_EQ(channels[1].inChannels, 2);
  EXPECT_EQ(channels[1].outChannels, 2);

  // Starts at a value the unit cannot report, so the zero latency below must have been written by
  // the call.
  Float64 seconds = -1;
  size = sizeof seconds;
  ASSERT_EQ(AudioUnitGetProperty(unit, kAudioUnitProperty_Latency, kAudioUnitScope_Global, 0, &seconds, &size), noErr);
  EXPECT_EQ(seconds, 0.0);
  ASSERT_EQ(AudioUnitGetProperty(unit, kAudioUnitProperty_TailTime, kAudioUnitScope_Global, 0, &seconds, &size), noErr);
  EXPECT_EQ(seconds, 0.001);
  UInt32 version = 0;
  ASSERT_EQ(AudioComponentGetVersion(component(), &version), noErr);
  // One byte each for the minor and the bug-fix number below the major one: 2.2.0.
  EXPECT_EQ(version, 0x20200u);
}

TEST_F(DornUnit, SequencePropertyRoundTripAndRefusals) {
  const auto record = shaped(0.0f);
  ASSERT_EQ(set_sequence(3, &record, sizeof record), noErr);
  auto back = sequence(3);
  EXPECT_EQ(std::memcmp(&back, &record, sizeof record), 0);

  // The level differs from the 0.0 of the stored record, so a refused record that was stored all
  // the same would show in the last comparison.
  auto bad = shaped(0.5f);
  EXPECT_EQ(set_sequence(3, &bad, sizeof bad - 4), kAudioUnitErr_InvalidPropertyValue);
  for (float poison : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
    bad = shaped(0.5f);
    bad.segment_E[1] = poison;
    EXPECT_EQ(set_sequence(3, &bad, sizeof bad), kAudioUnitErr_InvalidPropertyValue);
    // Built anew so that the negative duration is the only fault; with the poisoned segment still
    // in it, the refusal would prove nothing about durations.
    bad = shaped(0.5f);
    bad.sequence_duration = -1.0f;
    EXPECT_EQ(set_sequence(3, &bad, sizeof bad), kAudioUnitErr_InvalidPropertyValue);
  }
  // Five refusals later the record must still be the first one, byte for byte.
  back = sequence(3);
  EXPECT_EQ(std::memcmp(&back, &record, sizeof record), 0);
}

TEST_F(DornUnit, SequencesSetBeforeTheFirstInitializeAreKept) {
  const auto record = shaped(0.0f);
  ASSERT_EQ(set_sequence(8, &record, sizeof record), noErr);
  // -2 marks a sequence that nobody has set and that initialization has not filled in yet. The
  // same sequence reads -1 after AudioUnitInitialize.
  EXPECT_EQ(sequence(1).needs_update, -2);
  configure(2, 512);
  ASSERT_EQ(AudioUnitInitialize(unit), noErr);
  // Initialization fills in the default for sequence 1, which was never set, but must leave
  // sequence 8 alone. The comparison takes in the whole record, needs_update included.
  auto back = sequence(8);
  EXPECT_EQ(std::memcmp(&back, &record, sizeof record), 0);
  const auto fresh = sequence(1);
  EXPECT_EQ(fresh.needs_update, -1);
  EXPECT_EQ(fresh.sequence_duration, 2.0f);
}

// Adds to the shared state helpers a way to damage a saved state. Its tests compare the records
// held by the unit with the property changes listed in announced.
class DornState : public SequenceStateUnit<DornUnit, shaped> {
 protected:
  // A saved state whose sequence entries are cut to the first `keys`, the
  // value of key `short_key` (if any) to 100 bytes.
  CFMutableDictionaryRef edited_state(unsigned keys, unsigned short_key = 0) {
    // save_state hands over a reference, so the original is released once copied. The copy belongs
    // to the caller, who must release it.
    CFPropertyListRef saved = save_state();
    auto state = CFDictionaryCreateMutableCopy(nullptr, 0, static_cast<CFDictionaryRef>(saved));
    CFRelease(saved);
    // With keys = 3 this removes the entries of sequences 4 to 8; with keys = 8 it removes
    // nothing.
    for (unsigned n = keys + 1; n <= 8; ++n) CFDictionaryRemoveValue(state, key(n));
    // Keys count from 1, which leaves 0 free to mean that no entry is shortened.
    if (short_key) {
      const uint8_t bytes[100] = {};
      CFDataRef data = CFDataCreate(nullptr, bytes, sizeof bytes);
      CFDictionarySetValue(state, key(short_key), data);
      // The dictionary keeps its own reference to the data, so the local one is given up here.
      CFRelease(data);
    }
    return state;
  }
};

TEST_F(DornState, SavedSequencesAreBigEndianRecords) {
  CFPropertyListRef state = save_state();
  auto dictionary = static_cast<CFDictionaryRef>(state);
  for (unsigned n = 1; n <= 8; ++n) {
    auto data = static_cast<CFDataRef>(CFDictionaryGetValue(dictionary, key(n)));
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(CFGetTypeID(data), CFDataGetTypeID());
    ASSERT_EQ(CFDataGetLength(data), 6020);
    const auto record = sequence(n);
    // 1505 words of four bytes are the 6020 bytes of the record, copied out so they can be
    // compared as integers. Comparing bits rather than floats tells 0.0 from -0.0.
    uint32_t words[1505];
    std::memcpy(words, &record, sizeof words);
    const uint8_t* bytes = CFDataGetBytePtr(data);
    for (unsigned w = 0; w < 1505; ++w) {
      // Putting the word together by shifts gives the same number on a machine of either byte
      // order, so the check does not lean on the conversion it tests.
      const uint32_t big = uint32_t(bytes[4 * w]) << 24 | uint32_t(bytes[4 * w + 1]) << 16 |
                           uint32_t(bytes[4 * w + 2]) << 8 | bytes[4 * w + 3];
      ASSERT_EQ(big, words[w]) << "sequence " << n << " word " << w;
    }
  }
  CFRelease(state);
}

TEST_F(DornState, RestoreGivesEveryRecordBackAndAnnouncesThemInOrder) {
  std::vector<_KV_Dorn_Bezier_Sequence> saved;
  for (unsigned n = 1; n <= 8; ++n) saved.push_back(sequence(n));
  CFPropertyListRef state = save_state();
  // Without this the records would already equal the saved ones, and a restore that did nothing
  // would pass.
  replace_all_sequences();
  ASSERT_EQ(restore_state(state), noErr);
  CFRelease(state);
  EXPECT_EQ(announced, (std::vector<AudioUnitPropertyID>{80101, 80102, 80103, 80104, 80105, 80106, 80107, 80108}));
  for (unsigned n = 1; n <= 8; ++n) {
    auto back = sequence(n);
    EXPECT_EQ(back.needs_update, -1);
    // A restored record carries -1 here whatever was saved, so the field is checked on its own and
    // then evened out; the rest must match to the byte.
    back.needs_update = saved[n - 1].needs_update;
    EXPECT_EQ(std::memcmp(&back, &saved[n - 1], sizeof back), 0) << n;
  }
}

TEST_F(DornState, RestoreStopsAtTheFirstBadKey) {
  struct Case {
    unsigned keys, short_key, restored;
  };
  // No sequence entries at all; entries 1 to 3 only; all eight with the second too short. In the
  // last case just sequence 1 comes back, although entries 3 to 8 are sound, because the restore
  // goes in order and stops.
  for (const Case c : {Case{0, 0, 0}, Case{3, 0, 3}, Case{8, 2, 1}}) {
    set_shaped_sequences();
    // 150 goes into the saved state and 90 replaces it afterwards, so reading 150 at the end
    // proves that parameters were restored even though the call reports failure.
    set_parameter(3, 150.0f);
    CFMutableDictionaryRef state = edited_state(c.keys, c.short_key);
    set_parameter(3, 90.0f);
    replace_all_sequences();
    EXPECT_EQ(restore_state(state), kAudioUnitErr_InvalidPropertyValue);
    CFRelease(state);
    EXPECT_EQ(parameter(3), 150.0f) << "parameters come back first";
    EXPECT_EQ(announced.size(), c.restored);
    // For the case {8, 2, 1}, sequence 1 reads its saved 0.1 while 2 to 8 keep the 0.9 they were
    // overwritten with. What was restored before the bad key is not rolled back.
    for (unsigned n = 1; n <= 8; ++n)
      EXPECT_EQ(sequence(n).segment_H[0], n <= c.restored ? 0.1f * float(n) : 0.9f) << c.keys << " " << n;
  }
}

TEST_F(DornState, AnIllFormedSavedRecordIsRefused) {
  // All eight entries are present and of full length, so the refusal can only come from the
  // contents of the first.
  CFMutableDictionaryRef state = edited_state(8);
  auto record = shaped(0.5f);
  record.one_over_C[0] = std::numeric_limits<float>::infinity();
  uint8_t bytes[6020];
  // The bytes must be in the saved order for the infinity to arrive as one: 7F800000 read
  // backwards is 0000807F, a tiny finite number.
  sequence_record_to_big_endian(record, bytes);
  CFDataRef data = CFDataCreate(nullptr, bytes, sizeof bytes);
  CFDictionarySetValue(state, key(1), data);
  CFRelease(data);
  replace_all_sequences();
  EXPECT_EQ(restore_state(state), kAudioUnitErr_InvalidPropertyValue);
  CFRelease(state);
  // The bad entry is the first, so the restore stops before it has stored or announced any
  // sequence.
  EXPECT_TRUE(announced.empty());
  EXPECT_EQ(sequence(1).segment_H[0], 0.9f);
}

// Listener callback: the first argument is the vector given to AUEventListenerCreate, and IDs are
// appended in the order of delivery. mArgument is a union, so this may only be registered for
// parameter events.
void count_events(void* events, void*, const AudioUnitEvent* event, UInt64, AudioUnitParameterValue) {
  static_cast<std::vector<AudioUnitParameterID>*>(events)->push_back(event->mArgument.mParameter.mParameterID);
}

TEST_F(DornUnit, ResetAnnouncesEveryParameterInOrder) {
  std::vector<AudioUnitParameterID> events;
  AUEventListenerRef listener = nullptr;
  // Events arrive through this thread's run loop, so nothing reaches the vector until it runs. The
  // two zeros are the notification interval and the value granularity, which keep changes from
  // being held back or merged.
  ASSERT_EQ(AUEventListenerCreate(&count_events, &events, CFRunLoopGetCurrent(), kCFRunLoopDefaultMode, 0.0f, 0.0f,
                                  &listener),
            noErr);
  // A listener hears only the parameters it was registered for, hence one registration for each of
  // the 69 IDs.
  for (AudioUnitParameterID id = 0; id < 69; ++id) {
    AudioUnitEvent event{};
    event.mEventType = kAudioUnitEvent_ParameterValueChange;
    event.mArgument.mParameter = {unit, id, kAudioUnitScope_Global, 0};
    ASSERT_EQ(AUEventListenerAddEventType(listener, nullptr, &event), noErr);
  }
  configure(2, 512);
  ASSERT_EQ(AudioUnitInitialize(unit), noErr);
  // Initialization may have queued events of its own. They are delivered and thrown away, so that
  // what arrives later stems from the reset.
  KVRunLoopRunPending();
  events.clear();
  ASSERT_EQ(AudioUnitReset(unit, kAudioUnitScope_Global, 0), noErr);
  KVRunLoopRunPending();
  std::vector<AudioUnitParameterID> all(69);
  for (AudioUnitParameterID id = 0; id < 69; ++id) all[id] = id;
  // Equal vectors mean each ID from 0 to 68 exactly once and in ascending order; a missing,
  // doubled or swapped event fails.
  EXPECT_EQ(events, all);
  AUListenerDispose(listener);
}

OSStatus host_at_130(void*, Float64* beat, Float64* tempo) {
  // A caller may want just one of the two values and pass null for the other. The beat never
  // moves, which is enough for a test of the tempo.
  if (beat) *beat = 0.0;
  if (tempo) *tempo = 130.0;
  return noErr;
}

TEST_F(DornUnit, FollowsTheHostTempoWithOneTempoEvent) {
  std::vector<AudioUnitParameterID> events;
  AUEventListenerRef listener = nullptr;
  ASSERT_EQ(AUEventListenerCreate(&count_events, &events, CFRunLoopGetCurrent(), kCFRunLoopDefaultMode, 0.0f, 0.0f,
                                  &listener),
            noErr);
  AudioUnitEvent event{};
  event.mEventType = kAudioUnitEvent_ParameterValueChange;
  // Only Tempo is listened to, so the events of other parameters cannot blur the count.
  event.mArgument.mParameter = {unit, 3, kAudioUnitScope_Global, 0};
  ASSERT_EQ(AUEventListenerAddEventType(listener, nullptr, &event), noErr);
  HostCallbackInfo callbacks{};
  callbacks.beatAndTempoProc = &host_at_130;
  ASSERT_EQ(AudioUnitSetProperty(unit, kAudioUnitProperty_HostCallbacks, kAudioUnitScope_Global, 0, &callbacks,
                                 sizeof callbacks),
            noErr);
  // Sync With Host is off by default, and the unit would stay at its own 120 BPM.
  set_parameter(2, 1.0f);
  configure(2, 512);
  ASSERT_EQ(AudioUnitInitialize(unit), noErr);
  KVRunLoopRunPending();
  events.clear();
  // The host reports 130 throughout, so twelve slices must bring one event, for the change from
  // 120, and not one per slice.
  for (int call = 0; call < 12; ++call) render(512);
  KVRunLoopRunPending();
  EXPECT_EQ(parameter(3), 130.0f);
  EXPECT_EQ(events, std::vector<AudioUnitParameterID>{3});
  AUListenerDispose(listener);
}

TEST_F(DornUnit, InitializeTakesTheNewSampleRate) {
  _KV_Dorn_Bezier_Sequence ramp;
  init_sequence_header(ramp);
  const float durations[] = {1.0f, 1.0f}, levels[] = {0.0f, 1.0f, 0.0f};
  build_linear_sequence(ramp, durations, levels, 2);
  ASSERT_EQ(set_sequence(1, &ramp, sizeof ramp), noErr);
  // As a Curve the sequence itself is heard, so the output shows directly how fast it advances.
  set_parameter(53, 2.0f);
  // The first rate is there to be forgotten. If it stuck, sample 1 would be 2 / 44100 = 0.0000454
  // instead of 0.0000208, already outside the tolerance. The format is changed between
  // Uninitialize and Initialize because an initialized unit does not take a new one.
  configure(1, 512, 44100.0);
  ASSERT_EQ(AudioUnitInitialize(unit), noErr);
  ASSERT_EQ(AudioUnitUninitialize(unit), noErr);
  configure(1, 512, 96000.0);
  ASSERT_EQ(AudioUnitInitialize(unit), noErr);
  // The ramp rises one level per beat; at 120 BPM and 96 kHz a sample is 2 / 96000 beat.
  const auto out = render(512);
  for (unsigned j = 0; j < 512; ++j) ASSERT_NEAR(out[0][j], j * 2.0 / 96000.0, 1e-6) << j;
}

TEST_F(DornUnit, RendersTheMixInMonoAndStereo) {
  // Slot 1 (a pass-through) at Level 0.5, wet 0.5: out = (0.5 * 0.5 x + 0.5 x) * 0.8.
  for (UInt32 channels : {1u, 2u}) {
    // A fresh instance for each channel count within one test. The settings follow it because they
    // would be lost with the old unit.
    TearDown();
    SetUp();
    set_parameter(53, 1.0f);
    set_parameter(61, 0.5f);
    set_parameter(1, 0.5f);
    set_parameter(0, 0.8f);
    configure(channels, 256);
    ASSERT_EQ(AudioUnitInitialize(unit), noErr);
    const auto out = render(100);
    for (float x : out[0]) ASSERT_FLOAT_EQ(x, 0.6f);
    // The factor is 0.75 * 0.8 = 0.6, so 0.3 answers to a right input of 0.5 and 0.6 to a left
    // input of 1. Unlike inputs make swapped or copied channels visible.
    if (channels == 2) {
      for (float x : out[1]) ASSERT_FLOAT_EQ(x, 0.3f);
    }
  }
}

}  // namespace

namespace {

// The shipped demo: what its tool wrote, and a sound that is neither silent nor loud.
TEST_F(DornUnit, ShippedPresetRestoresItsSettingsAndSequences) {
  // The caller owns what read_preset returns and releases it once it has been restored.
  CFPropertyListRef preset = read_preset(KV_DORN_DEMO_PRESET);
  ASSERT_NE(preset, nullptr);
  configure(2, 512);
  ASSERT_EQ(AudioUnitInitialize(unit), noErr);
  EXPECT_EQ(restore_state(preset), noErr);
  CFRelease(preset);
  // A selection, numbered as in expected_row. For example 17 is Effect 3 Type (12 / 6 + 1 = 3,
  // remainder 0) at 4, Formant Low Pass, and 22 is the same slot's Formant.
  const std::pair<AudioUnitParameterID, float> settings[] = {
      {0, 0.7f},     {1, 0.85f}, {3, 110.0f}, {5, 1.0f},  {6, 900.0f},   {9, 3.0f},   {11, 2.0f},
      {12, 2200.0f}, {17, 4.0f}, {22, 3.0f},  {23, 3.0f}, {24, 4000.0f}, {53, 2.0f},  {54, 1.0f},
      {55, 2.0f},    {56, 2.0f}, {57, 0.0f},  {61, 0.5f}, {62, 0.2f},    {63, 0.35f}, {64, 0.3f}};
  for (auto [id, value] : settings) EXPECT_EQ(parameter(id), value) << id;
  const auto pump = sequence(1);  // up over a quarter beat, down over three quarters
  EXPECT_EQ(pump.number_of_segments, 2u);
  EXPECT_EQ(pump.sequence_duration, 1.0f);
  EXPECT_EQ(pump.running_sum_duration[0], 0.25f);
  EXPECT_EQ(pump.segment_H[1], 1.0f);
  EXPECT_EQ(sequence(4).number_of_segments, 8u);  // gated in eighths
  EXPECT_EQ(sequence(2).sequence_duration, 2.0f) << "a Level sequence left at the default";
  double energy = 0.0;
  float peak = 0.0f;
  for (int slice = 0; slice < 20; ++slice) {
    const auto out = render(512);
    for (float x : out[0]) {
      ASSERT_TRUE(std::isfinite(x));
      energy += double(x) * x;
      peak = std::max(peak, std::fabs(x));
    }
  }
  // Over 20 * 512 = 10240 samples a sum of squares above 1 means an effective level of about 0.01
  // or more: low, but clearly not silence.
  EXPECT_GT(energy, 1.0);
  EXPECT_LT(peak, 2.0f);
}

}  // namespace

namespace {

// Renders one slice through a buffer list whose right output is `right_floats` long.
OSStatus render_into(AudioUnit unit, std::vector<float>& left, std::vector<float>& right, UInt32 frames,
                     UInt32 right_floats) {
  // AudioBufferList already contains one AudioBuffer, so this is room for two and one to spare.
  // The storage must live until the render call returns.
  std::vector<std::byte> storage(sizeof(AudioBufferList) + 2 * sizeof(AudioBuffer));
  auto* list = reinterpret_cast<AudioBufferList*>(storage.data());
  list->mNumberBuffers = 2;
  list->mBuffers[0] = {1, UInt32(frames * sizeof(float)), left.data()};
  // Only the announced size shrinks. The vector keeps its full length, so a write past the
  // announced end lands in memory the test owns and can inspect.
  list->mBuffers[1] = {1, UInt32(right_floats * sizeof(float)), right.data()};
  AudioUnitRenderActionFlags flags = 0;
  const AudioTimeStamp time{};
  return AudioUnitRender(unit, &flags, &time, 0, frames, list);
}

TEST_F(DornUnit, ASliceWithAShortOutputBufferIsRefused) {
  set_parameter(53, 1.0f);
  configure(2, 512);
  ASSERT_EQ(AudioUnitInitialize(unit), noErr);
  // 7 is a value the render would not leave there, so it marks samples that were not touched.
  std::vector<float> left(64, 7.0f), right(64, 7.0f);
  // 64 frames need 256 bytes and the right buffer announces 252.
  EXPECT_EQ(render_into(unit, left, right, 64, 63), kAudio_ParamError);
  EXPECT_EQ(right[63], 7.0f) << "nothing is written past a buffer";
  // The refusal leaves the unit usable: the same slice with full buffers goes through, and slot 1
  // passes the input of 1 unchanged.
  EXPECT_EQ(render_into(unit, left, right, 64, 64), noErr);
  EXPECT_EQ(left[0], 1.0f);
}

// A host or a saved state may store any finite value; the effect plays the
// nearest value in range. Output Level 1e5 plays as 1, Frequency 1e5 as 16 kHz.
TEST_F(DornUnit, ParametersOutsideTheirRangePlayAsTheNearestValueInRange) {
  // By the ranges of the parameter table, Resonance 7 plays as 1, Drive -3 as 0, Mix Level 40 as 1
  // and Wet/Dry 3 as 1.
  set_parameter(53, 1.0f);      // Sequence 1 Level
  set_parameter(5, 1.0f);       // Effect 1 Low Pass
  set_parameter(6, 100000.0f);  // Frequency
  set_parameter(7, 7.0f);       // Resonance
  set_parameter(8, -3.0f);      // Drive
  set_parameter(0, 1e5f);       // Output Level
  set_parameter(61, 40.0f);     // Mix Level
  set_parameter(1, 3.0f);       // Wet/Dry
  configure(2, 512);
  ASSERT_EQ(AudioUnitInitialize(unit), noErr);
  float peak = 0.0f;
  for (int slice = 0; slice < 40; ++slice)
    for (const auto& channel : render(512))
      for (float x : channel) {
        ASSERT_TRUE(std::isfinite(x));
        peak = std::max(peak, std::fabs(x));
      }
  // A generous bound for a resonant filter at full settings, yet far below what an Output Level of
  // 1e5 would give if it were used as stored.
  EXPECT_LT(peak, 10.0f);
  EXPECT_EQ(parameter(0), 1e5f) << "the stored value is kept as the host set it";
}

TEST_F(DornState, AStateSavedBeforeTheFirstInitializeRestoresAsTheDefault) {
  // A second instance that is never initialized, so its state is saved while its sequences are
  // still unset.
  AudioComponentInstance fresh = nullptr;
  ASSERT_EQ(AudioComponentInstanceNew(component(), &fresh), noErr);
  // The property list handed out belongs to the caller and outlives the instance it came from; it
  // is released at the end of the test.
  CFPropertyListRef early = nullptr;
  UInt32 size = sizeof early;
  ASSERT_EQ(AudioUnitGetProperty(fresh, kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, &early, &size), noErr);
  AudioComponentInstanceDispose(fresh);

  configure(2, 512);
  ASSERT_EQ(AudioUnitInitialize(unit), noErr);
  replace_all_sequences();
  EXPECT_EQ(restore_state(early), noErr) << "in another, initialized instance";
  EXPECT_EQ(announced.size(), 8u);
  for (unsigned n = 1; n <= 8; ++n) {
    const auto record = sequence(n);
    EXPECT_EQ(record.number_of_segments, 2u);
    EXPECT_EQ(record.sequence_duration, 2.0f);
    // Two segments of one beat each make up the default duration of two beats.
    EXPECT_EQ(record.segment_D[1], 1.0f);
    EXPECT_EQ(record.segment_H[0], 0.0f) << "the default, not the replaced 0.9";
  }
  CFRelease(early);
}

}  // namespace
