/*
 * Fixes one numbering for every parameter, so that the same number is a parameter's ID, its row in
 * kVixParameters and its place in kVixParameterNames. The slot stage turns a slot index and a
 * field into an ID through kVixSlots and reads the parameter snapshot with it, while the effect
 * gets the tables through kVixLayout. The IDs run from 0 to 69 without a gap, so a parameter put
 * in or moved shifts those after it, and the constants and both tables have to change together.
 */
#pragma once
// VixV2's layout, declared once for the effect, its slot stage, its editor
// and its demo-preset tool: 70 global parameters (the five master ones, six
// per filter slot, Filter X, then the eight sequence types and the eight
// sequence mix levels) with their names, units, ranges, defaults and value
// strings.

#include <cstdint>

#include "parameter_layout.h"

// 5 master + 8 x 6 slot + 1 Filter X + 8 types + 8 mix levels = 70; it sizes both tables, so an
// extra entry in either does not compile.
constexpr unsigned kVixParameterCount = 70;

// Slot N's parameters from 5 + 6 (N - 1), in this order.
enum KV_Vix_Slot_Field : unsigned {
  // Rounded to the nearest whole number when read; a change only switches which filter value the
  // slot outputs.
  kVixField_FilterType = 0,  // KV_Vix_Filter_Type
  // Becomes the coefficient 2 sin(pi x Hz x sample period): 10000 Hz at 48 kHz gives about 1.22.
  // The slot stage then clamps it to the stable range, which narrows as the damping grows.
  kVixField_Frequency = 1,   // Hz, 0 ... 10000
  // A higher Q means less damping, 2 (1 - Q): 0.7 gives 0.6, and 1 gives none at all.
  kVixField_Q = 2,           // 0.5 ... 1
  // The rate is tempo / 60 / beats: 8 beats at 120 BPM give 0.25 Hz, a cycle of four seconds. A
  // value of 0 counts as one beat. A new rate in one slot restarts the LFOs of all eight, each
  // from its own start phase.
  kVixField_LfoBeats = 3,    // "LFO Rate N": beats per LFO cycle; kVixLfoStoppedBeats stops the LFO
  // Still counts when the LFO is stopped: the sine then holds at sin(2 pi phase), so 0.25 keeps
  // the coefficient at the top of its swing. A change restarts all eight LFOs.
  kVixField_LfoPhase = 4,    // start phase in cycles, 0 ... 1
  // Scales a swing of up to 0.1 pi (about 0.31) in the coefficient, not in Hz. The swing is cut to
  // the centre where it would pass below 0: 55 Hz at 48 kHz has a centre near 0.007, so even a
  // small depth sweeps it from 0 to twice that.
  kVixField_LfoDepth = 5,    // 0 ... 1
};
// The 6 is the number of fields above and must grow with them. Slots count from 0 here: id(2,
// kVixField_Q) is 5 + 12 + 2 = 19, "Q 3".
inline constexpr KV_Slot_Parameters kVixSlots{6};

constexpr unsigned kVixFilterXId = 53;           // the second stage's share of the slot's Q, 0 ... 1
// Add the sequence's index from 0: Sequence 3 Type is 54 + 2 = 56.
constexpr unsigned kVixSequenceTypeId = 54;      // Sequence 1 Type .. Sequence 8 Type: 54..61
// Follows the eight types, 54 + 8; the last level, 62 + 7 = 69, is the last parameter.
constexpr unsigned kVixSequenceMixLevelId = 62;  // Sequence 1 Mix Level .. 8: 62..69

// Compared for equality, so 999 beats still move the LFO, if slowly. It is also the default and
// the maximum of each LFO Rate row.
constexpr float kVixLfoStoppedBeats = 1000.0f;  // an LFO Rate of 1000 beats holds the LFO still

// Filter Type N values.
enum KV_Vix_Filter_Type : int32_t { kVixFilter_LowPass = 0, kVixFilter_BandPass = 1, kVixFilter_HighPass = 2 };

// Slot N's Frequency defaults run in octaves from 55 Hz but for slot 6 (1720 Hz),
// its LFO Phase defaults in eighths of a cycle; LFO Phase carries the Hertz unit.
inline constexpr KV_Parameter_Row kVixParameters[kVixParameterCount] = {
    {0, kAudioUnitParameterUnit_LinearGain, 1.0f, 0.0f, 1.0f},
    {1, kAudioUnitParameterUnit_LinearGain, 1.0f, -1.0f, 1.0f},
    {2, kAudioUnitParameterUnit_Boolean, 0.0f, 0.0f, 1.0f},
    kTempoRow,
    {4, kAudioUnitParameterUnit_Boolean, 0.0f, 0.0f, 1.0f},
    {5, kAudioUnitParameterUnit_Indexed, 0.0f, 0.0f, 2.0f},
    {6, kAudioUnitParameterUnit_Hertz, 55.0f, 0.0f, 10000.0f},
    {7, kAudioUnitParameterUnit_Generic, 0.7f, 0.5f, 1.0f},
    {8, kAudioUnitParameterUnit_Beats, 1000.0f, 0.0033333334f, 1000.0f},
    {9, kAudioUnitParameterUnit_Hertz, 0.0f, 0.0f, 1.0f},
    {10, kAudioUnitParameterUnit_Generic, 0.0f, 0.0f, 1.0f},
    {11, kAudioUnitParameterUnit_Indexed, 0.0f, 0.0f, 2.0f},
    {12, kAudioUnitParameterUnit_Hertz, 110.0f, 0.0f, 10000.0f},
    {13, kAudioUnitParameterUnit_Generic, 0.7f, 0.5f, 1.0f},
    {14, kAudioUnitParameterUnit_Beats, 1000.0f, 0.0033333334f, 1000.0f},
    {15, kAudioUnitParameterUnit_Hertz, 0.125f, 0.0f, 1.0f},
    {16, kAudioUnitParameterUnit_Generic, 0.0f, 0.0f, 1.0f},
    {17, kAudioUnitParameterUnit_Indexed, 0.0f, 0.0f, 2.0f},
    {18, kAudioUnitParameterUnit_Hertz, 220.0f, 0.0f, 10000.0f},
    {19, kAudioUnitParameterUnit_Generic, 0.7f, 0.5f, 1.0f},
    {20, kAudioUnitParameterUnit_Beats, 1000.0f, 0.0033333334f, 1000.0f},
    {21, kAudioUnitParameterUnit_Hertz, 0.25f, 0.0f, 1.0f},
    {22, kAudioUnitParameterUnit_Generic, 0.0f, 0.0f, 1.0f},
    {23, kAudioUnitParameterUnit_Indexed, 0.0f, 0.0f, 2.0f},
    {24, kAudioUnitParameterUnit_Hertz, 440.0f, 0.0f, 10000.0f},
    {25, kAudioUnitParameterUnit_Generic, 0.7f, 0.5f, 1.0f},
    {26, kAudioUnitParameterUnit_Beats, 1000.0f, 0.0033333334f, 1000.0f},
    {27, kAudioUnitParameterUnit_Hertz, 0.375f, 0.0f, 1.0f},
    {28, kAudioUnitParameterUnit_Generic, 0.0f, 0.0f, 1.0f},
    {29, kAudioUnitParameterUnit_Indexed, 0.0f, 0.0f, 2.0f},
    {30, kAudioUnitParameterUnit_Hertz, 880.0f, 0.0f, 10000.0f},
    {31, kAudioUnitParameterUnit_Generic, 0.7f, 0.5f, 1.0f},
    {32, kAudioUnitParameterUnit_Beats, 1000.0f, 0.0033333334f, 1000.0f},
    {33, kAudioUnitParameterUnit_Hertz, 0.5f, 0.0f, 1.0f},
    {34, kAudioUnitParameterUnit_Generic, 0.0f, 0.0f, 1.0f},
    {35, kAudioUnitParameterUnit_Indexed, 0.0f, 0.0f, 2.0f},
    {36, kAudioUnitParameterUnit_Hertz, 1720.0f, 0.0f, 10000.0f},
    {37, kAudioUnitParameterUnit_Generic, 0.7f, 0.5f, 1.0f},
    {38, kAudioUnitParameterUnit_Beats, 1000.0f, 0.0033333334f, 1000.0f},
    {39, kAudioUnitParameterUnit_Hertz, 0.625f, 0.0f, 1.0f},
    {40, kAudioUnitParameterUnit_Generic, 0.0f, 0.0f, 1.0f},
    {41, kAudioUnitParameterUnit_Indexed, 0.0f, 0.0f, 2.0f},
    {42, kAudioUnitParameterUnit_Hertz, 3440.0f, 0.0f, 10000.0f},
    {43, kAudioUnitParameterUnit_Generic, 0.7f, 0.5f, 1.0f},
    {44, kAudioUnitParameterUnit_Beats, 1000.0f, 0.0033333334f, 1000.0f},
    {45, kAudioUnitParameterUnit_Hertz, 0.75f, 0.0f, 1.0f},
    {46, kAudioUnitParameterUnit_Generic, 0.0f, 0.0f, 1.0f},
    {47, kAudioUnitParameterUnit_Indexed, 0.0f, 0.0f, 2.0f},
    {48, kAudioUnitParameterUnit_Hertz, 6880.0f, 0.0f, 10000.0f},
    {49, kAudioUnitParameterUnit_Generic, 0.7f, 0.5f, 1.0f},
    {50, kAudioUnitParameterUnit_Beats, 1000.0f, 0.0033333334f, 1000.0f},
    {51, kAudioUnitParameterUnit_Hertz, 0.875f, 0.0f, 1.0f},
    {52, kAudioUnitParameterUnit_Generic, 0.0f, 0.0f, 1.0f},
    {53, kAudioUnitParameterUnit_Generic, 0.0f, 0.0f, 1.0f},
    {54, kAudioUnitParameterUnit_Indexed, 1.0f, 0.0f, 2.0f},
    {55, kAudioUnitParameterUnit_Indexed, 1.0f, 0.0f, 2.0f},
    {56, kAudioUnitParameterUnit_Indexed, 1.0f, 0.0f, 2.0f},
    {57, kAudioUnitParameterUnit_Indexed, 1.0f, 0.0f, 2.0f},
    {58, kAudioUnitParameterUnit_Indexed, 1.0f, 0.0f, 2.0f},
    {59, kAudioUnitParameterUnit_Indexed, 1.0f, 0.0f, 2.0f},
    {60, kAudioUnitParameterUnit_Indexed, 1.0f, 0.0f, 2.0f},
    {61, kAudioUnitParameterUnit_Indexed, 1.0f, 0.0f, 2.0f},
    {62, kAudioUnitParameterUnit_MixerFaderCurve1, 1.0f, 0.0f, 1.0f},
    {63, kAudioUnitParameterUnit_MixerFaderCurve1, 1.0f, 0.0f, 1.0f},
    {64, kAudioUnitParameterUnit_MixerFaderCurve1, 1.0f, 0.0f, 1.0f},
    {65, kAudioUnitParameterUnit_MixerFaderCurve1, 1.0f, 0.0f, 1.0f},
    {66, kAudioUnitParameterUnit_MixerFaderCurve1, 1.0f, 0.0f, 1.0f},
    {67, kAudioUnitParameterUnit_MixerFaderCurve1, 1.0f, 0.0f, 1.0f},
    {68, kAudioUnitParameterUnit_MixerFaderCurve1, 1.0f, 0.0f, 1.0f},
    {69, kAudioUnitParameterUnit_MixerFaderCurve1, 1.0f, 0.0f, 1.0f},
};

// Matched to the rows by position alone. A name left out moves the later ones up by one and leaves
// a null pointer at the end, which the compiler accepts.
inline constexpr const char* kVixParameterNames[kVixParameterCount] = {
    "Output",
    "Wet/Dry",
    "Use Host Syncronization",
    "Tempo",
    "Split Stereo",
    "Filter Type 1",
    "Frequency 1",
    "Q 1",
    "LFO Rate 1",
    "LFO Phase 1",
    "LFO Depth 1",
    "Filter Type 2",
    "Frequency 2",
    "Q 2",
    "LFO Rate 2",
    "LFO Phase 2",
    "LFO Depth 2",
    "Filter Type 3",
    "Frequency 3",
    "Q 3",
    "LFO Rate 3",
    "LFO Phase 3",
    "LFO Depth 3",
    "Filter Type 4",
    "Frequency 4",
    "Q 4",
    "LFO Rate 4",
    "LFO Phase 4",
    "LFO Depth 4",
    "Filter Type 5",
    "Frequency 5",
    "Q 5",
    "LFO Rate 5",
    "LFO Phase 5",
    "LFO Depth 5",
    "Filter Type 6",
    "Frequency 6",
    "Q 6",
    "LFO Rate 6",
    "LFO Phase 6",
    "LFO Depth 6",
    "Filter Type 7",
    "Frequency 7",
    "Q 7",
    "LFO Rate 7",
    "LFO Phase 7",
    "LFO Depth 7",
    "Filter Type 8",
    "Frequency 8",
    "Q 8",
    "LFO Rate 8",
    "LFO Phase 8",
    "LFO Depth 8",
    "Filter X",
    "Sequence 1 Type",
    "Sequence 2 Type",
    "Sequence 3 Type",
    "Sequence 4 Type",
    "Sequence 5 Type",
    "Sequence 6 Type",
    "Sequence 7 Type",
    "Sequence 8 Type",
    "Sequence 1 Mix Level",
    "Sequence 2 Mix Level",
    "Sequence 3 Mix Level",
    "Sequence 4 Mix Level",
    "Sequence 5 Mix Level",
    "Sequence 6 Mix Level",
    "Sequence 7 Mix Level",
    "Sequence 8 Mix Level",
};

// The value strings of Filter Type N and of Sequence N Type.
inline constexpr const char* kVixFilterTypeStrings[] = {"Lowpass", "Bandpass", "Highpass"};
// The parameter's value is the index here, so the order is fixed: the default 1 is "Constant", and
// the rows' maximum of 2 is the last string.
inline constexpr const char* kVixSequenceTypeStrings[] = {"Off", "Constant", "Bezier Curve"};

// Filled by position. The two string tables share a type, as do the two IDs, so their types alone
// do not show a swapped pair.
inline constexpr KV_Parameter_Layout kVixLayout{kVixParameters,        kVixParameterNames,      kVixSlots,
                                                kVixFilterTypeStrings, kVixSequenceTypeStrings, kVixSequenceTypeId,
                                                kVixSequenceMixLevelId};
// Checked at compile time wherever this header is included, so the tables must stay constant
// expressions.
static_assert(is_laid_out(kVixLayout));
