/*
 * Describes Pell's parameters as compile-time tables that share one numbering. A parameter's ID is
 * its position in both the row and the name array; the IDs of a slot are computed from its
 * zero-based number and a field, and those of the sequences from two base constants. kPellLayout
 * binds the tables, the slot step and the bases into one value, which is checked while compiling
 * and then passed to the sequencer layer through the product description. Whoever adds a field or
 * a type has to carry it through the enums, rows, names and strings together.
 */
#pragma once
// Pell's layout, declared once for the effect, its slot effects, its editor
// and its demo-preset tool: 77 global parameters (the five master ones, seven
// per effect slot, then the eight sequence types and the eight sequence mix
// levels) with their names, units, ranges, defaults and value strings.

#include "parameter_layout.h"

// 5 master + 8 slots x 7 fields + 8 types + 8 mix levels = 77, so IDs run 0..76. Both arrays take
// their size from it: too many entries fail to compile, while too few are filled up with empty
// ones without an error at the array itself.
constexpr unsigned kPellParameterCount = 77;

// Slot N's parameters from 5 + 7 (N - 1), in this order.
enum KV_Pell_Slot_Field : unsigned {
  // Offset 0, so it lies on the slot's first ID: 5 for slot 1, 12 for slot 2, 54 for slot 8. Its
  // default of 0 leaves a new slot on None/Tremolo.
  kPellSlot_Type = 0,        // KV_Pell_Effect_Type
  // 0 .. 5000, starting at 1 Hz; the range goes from standstill through slow modulation well into
  // audible frequencies.
  kPellSlot_Rate = 1,        // Hz
  kPellSlot_Phase = 2,       // 0 .. 1, the modulation's start phase
  // 0 .. 20 and 0 by default, so a modulation depth has to be dialled in.
  kPellSlot_Depth = 3,       // ms
  // The one field whose range depends on the slot: slot 2 has its maximum at 5 + 7 x 1 + 4 = 16, a
  // row that must not be levelled with the others by copying a slot's block.
  kPellSlot_Delay = 4,       // ms
  // The one slot field that goes below zero; its default, 0, is the middle of the range.
  kPellSlot_Quality = 5,     // -1 .. 1, the all-pass coefficient
  // Starts at 1, the middle of its range.
  kPellSlot_ToneFactor = 6,  // 0 .. 2
};
// Seven is the ID step between slots and must equal the number of fields above. Effect 3 Depth,
// for example, is zero-based slot 2: 5 + 7 x 2 + 3 = 22, the row in milliseconds with a maximum of
// 20.
inline constexpr KV_Slot_Parameters kPellSlots{7};

// The first ID after slot 8, which ends at 5 + 7 x 7 + 6 = 60. Adding a zero-based sequence number
// gives that sequence's type: sequence 4 is 61 + 3 = 64.
constexpr unsigned kPellSequenceTypeId = 61;      // Sequence 1 Type .. Sequence 8 Type: 61..68
// 61 + 8 types = 69; the last mix level, 69 + 7 = 76, is also the last ID of the table.
constexpr unsigned kPellSequenceMixLevelId = 69;  // Sequence 1 Mix Level .. 8: 69..76

// Effect N Type values.
enum KV_Pell_Effect_Type : unsigned {
  // The pass-through, still scaled by the slot's sequence, which accounts for the Tremolo in its
  // value string.
  kPellEffect_None = 0,
  // From here on the numbers double as positions in kPellEffectTypeStrings, so 2 is shown as
  // Reverb Delay. Reordering them would mislabel the types and change what a stored value selects.
  kPellEffect_Vibrato = 1,
  kPellEffect_ReverbDelay = 2,
  kPellEffect_RingMod = 3,
  kPellEffect_Suboctave = 4,
  // The highest type. The maximum of 5 in the eight Effect N Type rows and the six value strings
  // depend on it, so a further type means extending those as well.
  kPellEffect_HarmonicGenerator = 5,
};

// Effect 2 alone reaches a 5000 ms delay (ID 16); the other slots stop at 1000 ms.
inline constexpr KV_Parameter_Row kPellParameters[kPellParameterCount] = {
    {0, kAudioUnitParameterUnit_LinearGain, 1.0f, 0.0f, 1.0f},
    {1, kAudioUnitParameterUnit_LinearGain, 1.0f, -1.0f, 1.0f},
    {2, kAudioUnitParameterUnit_Boolean, 0.0f, 0.0f, 1.0f},
    kTempoRow,
    {4, kAudioUnitParameterUnit_Boolean, 0.0f, 0.0f, 1.0f},
    {5, kAudioUnitParameterUnit_Indexed, 0.0f, 0.0f, 5.0f},
    {6, kAudioUnitParameterUnit_Hertz, 1.0f, 0.0f, 5000.0f},
    {7, kAudioUnitParameterUnit_Generic, 0.0f, 0.0f, 1.0f},
    {8, kAudioUnitParameterUnit_Milliseconds, 0.0f, 0.0f, 20.0f},
    {9, kAudioUnitParameterUnit_Milliseconds, 0.0f, 0.0f, 1000.0f},
    {10, kAudioUnitParameterUnit_Generic, 0.0f, -1.0f, 1.0f},
    {11, kAudioUnitParameterUnit_Generic, 1.0f, 0.0f, 2.0f},
    {12, kAudioUnitParameterUnit_Indexed, 0.0f, 0.0f, 5.0f},
    {13, kAudioUnitParameterUnit_Hertz, 1.0f, 0.0f, 5000.0f},
    {14, kAudioUnitParameterUnit_Generic, 0.0f, 0.0f, 1.0f},
    {15, kAudioUnitParameterUnit_Milliseconds, 0.0f, 0.0f, 20.0f},
    {16, kAudioUnitParameterUnit_Milliseconds, 0.0f, 0.0f, 5000.0f},
    {17, kAudioUnitParameterUnit_Generic, 0.0f, -1.0f, 1.0f},
    {18, kAudioUnitParameterUnit_Generic, 1.0f, 0.0f, 2.0f},
    {19, kAudioUnitParameterUnit_Indexed, 0.0f, 0.0f, 5.0f},
    {20, kAudioUnitParameterUnit_Hertz, 1.0f, 0.0f, 5000.0f},
    {21, kAudioUnitParameterUnit_Generic, 0.0f, 0.0f, 1.0f},
    {22, kAudioUnitParameterUnit_Milliseconds, 0.0f, 0.0f, 20.0f},
    {23, kAudioUnitParameterUnit_Milliseconds, 0.0f, 0.0f, 1000.0f},
    {24, kAudioUnitParameterUnit_Generic, 0.0f, -1.0f, 1.0f},
    {25, kAudioUnitParameterUnit_Generic, 1.0f, 0.0f, 2.0f},
    {26, kAudioUnitParameterUnit_Indexed, 0.0f, 0.0f, 5.0f},
    {27, kAudioUnitParameterUnit_Hertz, 1.0f, 0.0f, 5000.0f},
    {28, kAudioUnitParameterUnit_Generic, 0.0f, 0.0f, 1.0f},
    {29, kAudioUnitParameterUnit_Milliseconds, 0.0f, 0.0f, 20.0f},
    {30, kAudioUnitParameterUnit_Milliseconds, 0.0f, 0.0f, 1000.0f},
    {31, kAudioUnitParameterUnit_Generic, 0.0f, -1.0f, 1.0f},
    {32, kAudioUnitParameterUnit_Generic, 1.0f, 0.0f, 2.0f},
    {33, kAudioUnitParameterUnit_Indexed, 0.0f, 0.0f, 5.0f},
    {34, kAudioUnitParameterUnit_Hertz, 1.0f, 0.0f, 5000.0f},
    {35, kAudioUnitParameterUnit_Generic, 0.0f, 0.0f, 1.0f},
    {36, kAudioUnitParameterUnit_Milliseconds, 0.0f, 0.0f, 20.0f},
    {37, kAudioUnitParameterUnit_Milliseconds, 0.0f, 0.0f, 1000.0f},
    {38, kAudioUnitParameterUnit_Generic, 0.0f, -1.0f, 1.0f},
    {39, kAudioUnitParameterUnit_Generic, 1.0f, 0.0f, 2.0f},
    {40, kAudioUnitParameterUnit_Indexed, 0.0f, 0.0f, 5.0f},
    {41, kAudioUnitParameterUnit_Hertz, 1.0f, 0.0f, 5000.0f},
    {42, kAudioUnitParameterUnit_Generic, 0.0f, 0.0f, 1.0f},
    {43, kAudioUnitParameterUnit_Milliseconds, 0.0f, 0.0f, 20.0f},
    {44, kAudioUnitParameterUnit_Milliseconds, 0.0f, 0.0f, 1000.0f},
    {45, kAudioUnitParameterUnit_Generic, 0.0f, -1.0f, 1.0f},
    {46, kAudioUnitParameterUnit_Generic, 1.0f, 0.0f, 2.0f},
    {47, kAudioUnitParameterUnit_Indexed, 0.0f, 0.0f, 5.0f},
    {48, kAudioUnitParameterUnit_Hertz, 1.0f, 0.0f, 5000.0f},
    {49, kAudioUnitParameterUnit_Generic, 0.0f, 0.0f, 1.0f},
    {50, kAudioUnitParameterUnit_Milliseconds, 0.0f, 0.0f, 20.0f},
    {51, kAudioUnitParameterUnit_Milliseconds, 0.0f, 0.0f, 1000.0f},
    {52, kAudioUnitParameterUnit_Generic, 0.0f, -1.0f, 1.0f},
    {53, kAudioUnitParameterUnit_Generic, 1.0f, 0.0f, 2.0f},
    {54, kAudioUnitParameterUnit_Indexed, 0.0f, 0.0f, 5.0f},
    {55, kAudioUnitParameterUnit_Hertz, 1.0f, 0.0f, 5000.0f},
    {56, kAudioUnitParameterUnit_Generic, 0.0f, 0.0f, 1.0f},
    {57, kAudioUnitParameterUnit_Milliseconds, 0.0f, 0.0f, 20.0f},
    {58, kAudioUnitParameterUnit_Milliseconds, 0.0f, 0.0f, 1000.0f},
    {59, kAudioUnitParameterUnit_Generic, 0.0f, -1.0f, 1.0f},
    {60, kAudioUnitParameterUnit_Generic, 1.0f, 0.0f, 2.0f},
    {61, kAudioUnitParameterUnit_Indexed, 0.0f, 0.0f, 2.0f},
    {62, kAudioUnitParameterUnit_Indexed, 0.0f, 0.0f, 2.0f},
    {63, kAudioUnitParameterUnit_Indexed, 0.0f, 0.0f, 2.0f},
    {64, kAudioUnitParameterUnit_Indexed, 0.0f, 0.0f, 2.0f},
    {65, kAudioUnitParameterUnit_Indexed, 0.0f, 0.0f, 2.0f},
    {66, kAudioUnitParameterUnit_Indexed, 0.0f, 0.0f, 2.0f},
    {67, kAudioUnitParameterUnit_Indexed, 0.0f, 0.0f, 2.0f},
    {68, kAudioUnitParameterUnit_Indexed, 0.0f, 0.0f, 2.0f},
    {69, kAudioUnitParameterUnit_MixerFaderCurve1, 1.0f, 0.0f, 1.0f},
    {70, kAudioUnitParameterUnit_MixerFaderCurve1, 1.0f, 0.0f, 1.0f},
    {71, kAudioUnitParameterUnit_MixerFaderCurve1, 1.0f, 0.0f, 1.0f},
    {72, kAudioUnitParameterUnit_MixerFaderCurve1, 1.0f, 0.0f, 1.0f},
    {73, kAudioUnitParameterUnit_MixerFaderCurve1, 1.0f, 0.0f, 1.0f},
    {74, kAudioUnitParameterUnit_MixerFaderCurve1, 1.0f, 0.0f, 1.0f},
    {75, kAudioUnitParameterUnit_MixerFaderCurve1, 1.0f, 0.0f, 1.0f},
    {76, kAudioUnitParameterUnit_MixerFaderCurve1, 1.0f, 0.0f, 1.0f},
};

// The position is the ID: entry 16 is Effect 2 Delay, as in the rows above. The names run on
// across the lines of four without regard to slots, so count by ID, not by line, when changing
// them.
inline constexpr const char* kPellParameterNames[kPellParameterCount] = {
    "Output Level",         "Wet/Dry Mix",          "Sync With Host",       "Tempo",
    "Stereo Split",         "Effect 1 Type",        "Effect 1 Rate",        "Effect 1 Phase",
    "Effect 1 Depth",       "Effect 1 Delay",       "Effect 1 Quality",     "Effect 1 Tone Factor",
    "Effect 2 Type",        "Effect 2 Rate",        "Effect 2 Phase",       "Effect 2 Depth",
    "Effect 2 Delay",       "Effect 2 Quality",     "Effect 2 Tone Factor", "Effect 3 Type",
    "Effect 3 Rate",        "Effect 3 Phase",       "Effect 3 Depth",       "Effect 3 Delay",
    "Effect 3 Quality",     "Effect 3 Tone Factor", "Effect 4 Type",        "Effect 4 Rate",
    "Effect 4 Phase",       "Effect 4 Depth",       "Effect 4 Delay",       "Effect 4 Quality",
    "Effect 4 Tone Factor", "Effect 5 Type",        "Effect 5 Rate",        "Effect 5 Phase",
    "Effect 5 Depth",       "Effect 5 Delay",       "Effect 5 Quality",     "Effect 5 Tone Factor",
    "Effect 6 Type",        "Effect 6 Rate",        "Effect 6 Phase",       "Effect 6 Depth",
    "Effect 6 Delay",       "Effect 6 Quality",     "Effect 6 Tone Factor", "Effect 7 Type",
    "Effect 7 Rate",        "Effect 7 Phase",       "Effect 7 Depth",       "Effect 7 Delay",
    "Effect 7 Quality",     "Effect 7 Tone Factor", "Effect 8 Type",        "Effect 8 Rate",
    "Effect 8 Phase",       "Effect 8 Depth",       "Effect 8 Delay",       "Effect 8 Quality",
    "Effect 8 Tone Factor", "Sequence 1 Type",      "Sequence 2 Type",      "Sequence 3 Type",
    "Sequence 4 Type",      "Sequence 5 Type",      "Sequence 6 Type",      "Sequence 7 Type",
    "Sequence 8 Type",      "Sequence 1 Mix Level", "Sequence 2 Mix Level", "Sequence 3 Mix Level",
    "Sequence 4 Mix Level", "Sequence 5 Mix Level", "Sequence 6 Mix Level", "Sequence 7 Mix Level",
    "Sequence 8 Mix Level",
};

// The value strings of Effect N Type and of Sequence N Type.
inline constexpr const char* kPellEffectTypeStrings[] = {"None/Tremolo", "Vibrato",   "Reverb Delay",
                                                         "Ring Mod",     "Suboctave", "Harmonic Generator"};
// Position equals value: 0 Off, 1 Level, 2 Curve, matching the 0..2 range of rows 61..68. Off is
// the default there, so a sequence has to be switched on.
inline constexpr const char* kPellSequenceTypeStrings[] = {"Off", "Level", "Curve"};

// Filled by position. The two string tables hold the same kind of element and the two IDs are both
// unsigned, so keep effect before sequence and type before mix level.
inline constexpr KV_Parameter_Layout kPellLayout{kPellParameters,        kPellParameterNames,      kPellSlots,
                                                 kPellEffectTypeStrings, kPellSequenceTypeStrings, kPellSequenceTypeId,
                                                 kPellSequenceMixLevelId};
// Works because the tables are constexpr; a layout that is_laid_out turns down ends the build
// wherever this header is included.
static_assert(is_laid_out(kPellLayout));
