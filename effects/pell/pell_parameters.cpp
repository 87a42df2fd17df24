/*
 * Holds the tables that describe Pell's 77 parameters, and the lookup that names the values of its
 * type parameters. A row is ID, unit, default, minimum, maximum, and IDs run without gaps, so the
 * ID equals the index in both tables. Slot k, from 0, fills the seven rows from 5 + 7k: k = 1
 * takes 12 to 18, and the last slot ends at 60, just before the sequence types. The slot effects
 * compute the same IDs from base, block size and field, so a row added or moved has to change
 * there and in the header's constants too.
 */
#include "pell_parameters.h"

#include <AudioToolbox/AudioToolbox.h>

#include <iterator>

#include "pell_slot_effects.h"

// Effect 2 alone reaches a 5000 ms delay (ID 16); the other slots stop at 1000 ms.
const KV_Parameter_Row kPellParameters[kPellParameterCount] = {
    {0, kAudioUnitParameterUnit_LinearGain, 1.0f, 0.0f, 1.0f},
    {1, kAudioUnitParameterUnit_LinearGain, 1.0f, -1.0f, 1.0f},
    {2, kAudioUnitParameterUnit_Boolean, 0.0f, 0.0f, 1.0f},
    {3, kAudioUnitParameterUnit_BPM, 120.0f, 20.0f, 400.0f},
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

const char* const kPellParameterNames[kPellParameterCount] = {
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

// Answers from the ID alone and touches neither table above, so the ID arithmetic here has to
// follow any change in the slot layout. The names are indexed by parameter value, from 0. Only the
// two kinds of type parameter have names; the other slot fields are continuous quantities such as
// Hertz or milliseconds.
KV_Value_Strings pell_value_strings(unsigned id) {
  // Six names for the values 0 to 5, the range of the Type rows; value 2 reads "Reverb Delay". An
  // effect added to the switch in configure_effect_slots needs its name here at the index of its
  // value, and a higher maximum in all eight Type rows. The list is static because a pointer to it
  // is returned.
  static const char* const effect_types[] = {"None/Tremolo", "Vibrato",   "Reverb Delay",
                                             "Ring Mod",     "Suboctave", "Harmonic Generator"};
  // The same three values as the Sequence Type rows allow, 0 to 2, with "Off" as the default.
  static const char* const sequence_types[] = {"Off", "Level", "Curve"};
  // True for the first ID of each seven-row block: 19 gives (19 - 5) % 7 = 0, Effect 3 Type, while
  // 16 gives 4, Effect 2 Delay. The lower bound is tested first because the subtraction is
  // unsigned: ID 1 would wrap to 4294967292, a multiple of 7, and Wet/Dry Mix would be taken for
  // an effect type. The upper bound keeps out ID 61, where 56 % 7 is 0 as well.
  const bool effect_type = id >= kPellSlotParameterBase && id < kPellSequenceTypeId &&
                           (id - kPellSlotParameterBase) % kPellSlotParameterCount == 0;
  // Pointer and count travel together, and the count is taken from the array so that the two
  // cannot drift apart.
  if (effect_type) return {effect_types, std::size(effect_types)};
  // Covers 61 to 68; ID 69, the first mix level, already falls through.
  if (id >= kPellSequenceTypeId && id < kPellSequenceMixLevelId) return {sequence_types, std::size(sequence_types)};
  // A null list with count 0 stands for a parameter without value names, and for any ID beyond 76.
  return {nullptr, 0};
}
