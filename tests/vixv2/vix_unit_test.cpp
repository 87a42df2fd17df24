/*
 * Opens the built component through the Audio Unit API and checks what a host can see: the
 * parameter table, properties, saved state and rendered audio. VixState adds eight sequences with
 * different starting levels and a log of announced properties, which the save and restore tests
 * need. A rendering test configures the unit, initializes it and then renders, in that order.
 * Where a test needs several units it calls TearDown and SetUp itself to close the current one and
 * open another; the test framework closes the last.
 */
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "sequence_shapes.h"
#include "../support/sequence_state_unit.h"
#include "vix_unit_fixture.h"

namespace {

_KV_Vix_Bezier_Sequence shaped(float first_level) { return shaped_sequence<_KV_Vix_Bezier_Sequence>(first_level, 3); }

// The table by its rules: five globals, six parameters per slot, Filter X,
// then the sequence types and mix levels.
ParameterRow expected_row(AudioUnitParameterID id) {
  const ParameterRow globals[] = {{"Output", kAudioUnitParameterUnit_LinearGain, 0, 1, 1},
                                  {"Wet/Dry", kAudioUnitParameterUnit_LinearGain, -1, 1, 1},
                                  {"Use Host Syncronization", kAudioUnitParameterUnit_Boolean, 0, 1, 0},
                                  {"Tempo", kAudioUnitParameterUnit_BPM, 20, 400, 120},
                                  {"Split Stereo", kAudioUnitParameterUnit_Boolean, 0, 1, 0}};
  const float frequencies[] = {55, 110, 220, 440, 880, 1720, 3440, 6880};
  if (id < 5) return globals[id];
  if (id < 53) {
    // Slots take six ids in a row. Id 36 lies 31 past the first, so 31 / 6 + 1 = 6 is the slot and
    // 31 % 6 = 1 the entry: Frequency 6, default 1720.
    const unsigned n = (id - 5) / 6 + 1;
    const ParameterRow slot[] = {{"Filter Type", kAudioUnitParameterUnit_Indexed, 0, 2, 0},
                                 {"Frequency", kAudioUnitParameterUnit_Hertz, 0, 10000, frequencies[n - 1]},
                                 {"Q", kAudioUnitParameterUnit_Generic, 0.5f, 1, 0.7f},
                                 {"LFO Rate", kAudioUnitParameterUnit_Beats, 0.0033333334f, 1000, 1000},
                                 {"LFO Phase", kAudioUnitParameterUnit_Hertz, 0, 1, float(n - 1) / 8.0f},
                                 {"LFO Depth", kAudioUnitParameterUnit_Generic, 0, 1, 0}};
    ParameterRow row = slot[(id - 5) % 6];
    row.name += " " + std::to_string(n);
    return row;
  }
  if (id == 53) return {"Filter X", kAudioUnitParameterUnit_Generic, 0, 1, 0};
  if (id < 62) return {"Sequence " + std::to_string(id - 53) + " Type", kAudioUnitParameterUnit_Indexed, 0, 2, 1};
  return {"Sequence " + std::to_string(id - 61) + " Mix Level", kAudioUnitParameterUnit_MixerFaderCurve1, 0, 1, 1};
}

TEST_F(VixUnit, ParameterTable) {
  EXPECT_EQ(expected_row(36).name, "Frequency 6");
  EXPECT_EQ(expected_row(36).default_value, 1720.0f);
  EXPECT_EQ(expected_row(52).name, "LFO Depth 8");
  EXPECT_EQ(expected_row(69).name, "Sequence 8 Mix Level");
  expect_parameter_table(70, expected_row);
  OSStatus status;
  info(3, status, kAudioUnitScope_Input);
  EXPECT_NE(status, noErr);
}

TEST_F(VixUnit, ValueStrings) {
  const std::vector<std::string> filter_types = {"Lowpass", "Bandpass", "Highpass"};
  const std::vector<std::string> sequence_types = {"Off", "Constant", "Bezier Curve"};
  OSStatus status;
  for (AudioUnitParameterID id : {5u, 11u, 47u}) {
    EXPECT_EQ(value_strings(id, status), filter_types) << id;
    EXPECT_EQ(status, noErr);
  }
  for (AudioUnitParameterID id : {54u, 61u}) EXPECT_EQ(value_strings(id, status), sequence_types) << id;
  // Parameters that are not indexed, several of them right beside one that is: 6 follows 5, 53
  // precedes 54 and 62 follows 61.
  for (AudioUnitParameterID id : {0u, 6u, 48u, 53u, 62u, 69u}) {
    value_strings(id, status);
    EXPECT_EQ(status, kAudioUnitErr_InvalidProperty) << id;
  }
}

TEST_F(VixUnit, PropertyAnswers) {
  expect_cocoa_view("VixV2ViewFactory");
  UInt32 size = 0;
  Boolean writable = true;
  for (AudioUnitPropertyID id = kSequenceProperty_1; id <= kSequenceProperty_8; ++id) {
    ASSERT_EQ(AudioUnitGetPropertyInfo(unit, id, kAudioUnitScope_Global, 0, &size, &writable), noErr);
    EXPECT_EQ(size, 4420u);
    EXPECT_TRUE(writable);
  }
  UInt32 version = 0;
  ASSERT_EQ(AudioComponentGetVersion(component(), &version), noErr);
  // The major version is in the upper 16 bits, then a byte each for the minor and bug-fix numbers:
  // 3.2.0.
  EXPECT_EQ(version, 0x00030200u);
}

// A property write takes the first 4420 bytes of at least 4420.
TEST_F(VixUnit, SequencePropertySizes) {
  const auto record = shaped(0.0f);
  // The record fills the first 4420 bytes; the 1600 after it hold 0xEE, which must not end up in
  // the sequence.
  std::vector<uint8_t> data(6020, 0xEE);
  std::memcpy(data.data(), &record, sizeof record);
  const auto before = sequence(3);
  EXPECT_EQ(set_sequence(3, data.data(), 4419), kAudioUnitErr_InvalidPropertyValue);
  auto back = sequence(3);
  EXPECT_EQ(std::memcmp(&back, &before, sizeof back), 0) << "a refused write changes nothing";
  for (UInt32 size : {4420u, 6020u}) {
    // Another record goes in before each size is tried, so a write that did nothing could not pass
    // on what the previous one left.
    const auto other = shaped(0.5f);
    ASSERT_EQ(set_sequence(3, &other, sizeof other), noErr);
    ASSERT_EQ(set_sequence(3, data.data(), size), noErr) << size;
    back = sequence(3);
    EXPECT_EQ(std::memcmp(&back, &record, sizeof record), 0) << size;
  }
}

// VixV2's default record: two one-beat segments at level 0.
TEST_F(VixUnit, FirstInitializeWritesTheDefaultRecord) {
  // Read before Initialize: the counter is -2 in the record from construction and must be -1 once
  // Initialize has written its own, which tells the two apart.
  const auto constructed = sequence(2);
  EXPECT_EQ(constructed.needs_update, -2);
  EXPECT_EQ(constructed.number_of_segments, 2u);
  EXPECT_EQ(constructed.segment_duration[1], 1.0f);
  EXPECT_EQ(constructed.segment_beat_division, 1.0f);
  configure(2, 512);
  ASSERT_EQ(AudioUnitInitialize(unit), noErr);
  for (unsigned n = 1; n <= 8; ++n) {
    const auto r = sequence(n);
    EXPECT_EQ(r.needs_update, -1);
    EXPECT_EQ(r.number_of_segments, 2u);
    EXPECT_EQ(r.sequence_duration, 2.0f);
    EXPECT_EQ(r.running_sum_duration[0], 1.0f);
    // The record has two segments, so entry 99, like entry 50 below, is past the ones in use: the
    // running sum stays at the total of 2 beats and the factors at 1.
    EXPECT_EQ(r.running_sum_duration[99], 2.0f);
    EXPECT_EQ(r.segment_duration[0] + r.segment_duration[1], 2.0f);
    EXPECT_EQ(r.segment_D[1], 1.0f);
    EXPECT_EQ(r.segment_C[50], 1.0f);
    EXPECT_EQ(r.one_over_C[50], 1.0f);
    EXPECT_EQ(r.segment_H[0] + r.segment_G[0] + r.segment_H[1] + r.segment_G[1], 0.0f);
    EXPECT_EQ(r.segment_beat_division, 1.0f);
  }
}

using VixState = SequenceStateUnit<VixUnit, shaped>;

TEST_F(VixState, SavedSequencesAreBigEndianRecordsOf4420Bytes) {
  CFPropertyListRef state = save_state();
  auto dictionary = static_cast<CFDictionaryRef>(state);
  for (unsigned n = 1; n <= 8; ++n) {
    // The dictionary keeps ownership of the data, so it is not released here and the state must
    // outlive the loop.
    auto data = static_cast<CFDataRef>(CFDictionaryGetValue(dictionary, key(n)));
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(CFGetTypeID(data), CFDataGetTypeID());
    ASSERT_EQ(CFDataGetLength(data), 4420);
    const auto record = sequence(n);
    uint32_t words[1105];
    std::memcpy(words, &record, sizeof words);
    const uint8_t* bytes = CFDataGetBytePtr(data);
    for (unsigned w = 0; w < 1105; ++w) {
      const uint32_t big = uint32_t(bytes[4 * w]) << 24 | uint32_t(bytes[4 * w + 1]) << 16 |
                           uint32_t(bytes[4 * w + 2]) << 8 | bytes[4 * w + 3];
      ASSERT_EQ(big, words[w]) << "sequence " << n << " word " << w;
    }
  }
  CFRelease(state);
}

TEST_F(VixState, RestoreGivesEveryRecordBackAndAnnouncesThemInOrder) {
  std::vector<_KV_Vix_Bezier_Sequence> saved;
  for (unsigned n = 1; n <= 8; ++n) saved.push_back(sequence(n));
  CFPropertyListRef state = save_state();
  // Level 0.9 differs from the saved 0.1 to 0.8, so a restore that changed nothing would fail. The
  // log is emptied too, so what it holds afterwards comes from the restore.
  replace_all_sequences();
  ASSERT_EQ(restore_state(state), noErr);
  CFRelease(state);
  EXPECT_EQ(announced, (std::vector<AudioUnitPropertyID>{80101, 80102, 80103, 80104, 80105, 80106, 80107, 80108}));
  for (unsigned n = 1; n <= 8; ++n) {
    auto back = sequence(n);
    // The update counter does not come back: it becomes -1 in place of the 12 that was saved. It
    // is put back in the copy so that the rest of the record can be compared in one go.
    EXPECT_EQ(back.needs_update, -1);
    back.needs_update = saved[n - 1].needs_update;
    EXPECT_EQ(std::memcmp(&back, &saved[n - 1], sizeof back), 0) << n;
  }
}

// A value one byte short of the record under key 2: record 1 comes back, the rest stay.
TEST_F(VixState, RestoreStopsAtAShortRecord) {
  CFPropertyListRef saved = save_state();
  auto state = CFDictionaryCreateMutableCopy(nullptr, 0, static_cast<CFDictionaryRef>(saved));
  CFRelease(saved);
  // Borrowed from the dictionary, and possibly gone once the key gets its new value, so the short
  // copy is made first.
  auto full = static_cast<CFDataRef>(CFDictionaryGetValue(state, key(2)));
  CFDataRef cut = CFDataCreate(nullptr, CFDataGetBytePtr(full), 4419);
  CFDictionarySetValue(state, key(2), cut);
  CFRelease(cut);
  replace_all_sequences();
  EXPECT_EQ(restore_state(state), kAudioUnitErr_InvalidPropertyValue);
  CFRelease(state);
  EXPECT_EQ(announced, std::vector<AudioUnitPropertyID>{80101});
  // The failure does not undo sequence 1, which has its saved level 0.1 again; the sequences from
  // the short record on keep the replacement's 0.9.
  EXPECT_EQ(sequence(1).segment_H[0], 0.1f);
  for (unsigned n = 2; n <= 8; ++n) EXPECT_EQ(sequence(n).segment_H[0], 0.9f) << n;
}

// Eight low-pass slots on Constant sequences at unity: DC passes each of them.
TEST_F(VixUnit, DefaultsTurnDcOfOneTenthIntoEightTenths) {
  for (UInt32 channels : {1u, 2u}) {
    SCOPED_TRACE(::testing::Message() << channels << " channels");
    TearDown();
    SetUp();
    configure(channels, 512);
    ASSERT_EQ(AudioUnitInitialize(unit), noErr);
    std::vector<std::vector<float>> out;
    // 40 slices are 20480 frames, time for the 55 Hz filter to settle; just the last slice is kept
    // and checked. Eight slots of 0.1 each add up to 0.8.
    for (unsigned slice = 0; slice < 40; ++slice) out = render_constant(0.1f, 512);
    for (const auto& channel : out)
      for (float x : channel) ASSERT_NEAR(x, 0.8f, 1e-5f);
  }
}

// The hardest settings in range at every sample rate the suite meets, with a
// burst of NaN and infinities in noise: only the burst's own samples may be
// non-finite (the dry path carries them), everything else stays bounded.
TEST_F(VixUnit, OutputStaysFiniteAndBoundedAtEveryRate) {
  struct Case {
    double rate;
    float q, filter_x;
  };
  std::vector<Case> cases;
  for (double rate : {1000.0, 8000.0, 11025.0, 16000.0, 44100.0, 192000.0})
    for (float q : {0.5f, 1.0f})
      for (float filter_x : {0.0f, 1.0f}) cases.push_back({rate, q, filter_x});
  const unsigned seed = 4420;
  std::printf("noise seed %u\n", seed);
  // The burst covers frames 100 to 107 of slice 3, which leaves 20 whole slices after it to show
  // whether any of it lingers in the filters.
  constexpr unsigned kSlice = 512, kSlices = 24, kBurstSlice = 3, kBurstStart = 100, kBurstLength = 8;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.rate << " Hz, Q " << c.q << ", Filter X " << c.filter_x);
    TearDown();
    SetUp();
    configure(2, kSlice, c.rate);
    // 400 BPM is 6.67 beats a second, so the rate of 1/300 beat set below makes an LFO of 2000 Hz,
    // twice the lowest sample rate.
    set_parameter(3, 400.0f);  // Tempo
    set_parameter(53, c.filter_x);
    for (unsigned k = 0; k < 8; ++k) {
      // b is the slot's Filter Type, followed by Frequency, Q and LFO Rate; b + 4, the phase,
      // keeps its default, and b + 5 is the depth.
      const unsigned b = 5 + 6 * k;
      set_parameter(b, float(k % 3));
      set_parameter(b + 1, 10000.0f);
      set_parameter(b + 2, c.q);
      set_parameter(b + 3, 0.0033333334f);
      set_parameter(b + 5, 1.0f);
    }
    ASSERT_EQ(AudioUnitInitialize(unit), noErr);
    std::mt19937 generator(seed);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    std::vector<std::vector<float>> in(2, std::vector<float>(kSlice));
    for (unsigned slice = 0; slice < kSlices; ++slice) {
      for (auto& channel : in)
        for (float& x : channel) x = noise(generator);
      const bool burst = slice == kBurstSlice;
      if (burst)
        for (unsigned j = kBurstStart; j < kBurstStart + kBurstLength; ++j) {
          in[0][j] = std::numeric_limits<float>::quiet_NaN();
          in[1][j] = j % 2 ? std::numeric_limits<float>::infinity() : std::numeric_limits<float>::quiet_NaN();
        }
      const auto out = render(in);
      for (unsigned ch = 0; ch < 2; ++ch)
        for (unsigned j = 0; j < kSlice; ++j) {
          if (burst && j >= kBurstStart && j < kBurstStart + kBurstLength) continue;
          // NaN fails this comparison just as infinity does.
          ASSERT_TRUE(std::fabs(out[ch][j]) < 1e4f) << "slice " << slice << " frame " << j << ": " << out[ch][j];
        }
    }
  }
}

// A Reset before the first Initialize that finds a new maximum builds the
// block buffers; they are freed when the first Initialize builds its own and
// when the unit closes before any Initialize (the sanitizer build checks).
TEST_F(VixUnit, ResetBeforeTheFirstInitializeLeavesNothingBehind) {
  // This first unit is closed without an Initialize. The second has its maximum raised from 1024
  // to 2048 between Reset and Initialize, and rendering 2048 frames at once puts the larger
  // buffers to use.
  configure(1, 1024);
  ASSERT_EQ(AudioUnitReset(unit, kAudioUnitScope_Global, 0), noErr);
  TearDown();
  SetUp();
  configure(1, 1024);
  ASSERT_EQ(AudioUnitReset(unit, kAudioUnitScope_Global, 0), noErr);
  configure(1, 2048);
  ASSERT_EQ(AudioUnitInitialize(unit), noErr);
  std::vector<std::vector<float>> out;
  for (unsigned slice = 0; slice < 20; ++slice) out = render_constant(0.1f, 2048);
  for (float x : out[0]) ASSERT_NEAR(x, 0.8f, 1e-5f);
}

TEST_F(VixUnit, ShippedPresetRestoresCurvesAndSweeps) {
  CFPropertyListRef preset = read_preset(KV_VIXV2_DEMO_PRESET);
  ASSERT_NE(preset, nullptr);
  configure(2, 512);
  ASSERT_EQ(AudioUnitInitialize(unit), noErr);
  EXPECT_EQ(restore_state(preset), noErr);
  CFRelease(preset);
  bool curve = false, sweeping = false;
  for (AudioUnitParameterID id = 54; id <= 61; ++id) curve = curve || parameter(id) == 2.0f;
  // For slot k + 1, id 10 + 6 k is the LFO Depth and 8 + 6 k the LFO Rate. Both count, since a
  // rate of 1000 beats stops the LFO however deep it is set.
  for (unsigned k = 0; k < 8; ++k) sweeping = sweeping || (parameter(10 + 6 * k) > 0 && parameter(8 + 6 * k) < 1000);
  EXPECT_TRUE(curve);
  EXPECT_TRUE(sweeping);
  EXPECT_GT(sequence(1).number_of_segments, 1u);
  const auto out = render_constant(0.25f, 512);
  for (float x : out[0]) ASSERT_TRUE(std::isfinite(x));
}

}  // namespace
