/*
 * Holds the tables that describe Dorn's 69 parameters, and the lookup that names the values of its
 * type parameters. Rows, names and engine layout are tied together by ID alone: the ID equals the
 * index in both tables, while the slot effects, the lookup and the demo preset tool compute IDs as
 * base plus block size times slot. A parameter added, removed or moved therefore has to change in
 * all of these together. The lookup keeps no state and reads just constants and static lists.
 */
#include "dorn_parameters.h"

#include <AudioToolbox/AudioToolbox.h>

#include <iterator>

#include "dorn_slot_effects.h"

// Each row is ID, unit, default, minimum, maximum. Slot k, from 0, fills the six rows from 5 + 6k:
// k = 2 takes 17 to 22, the last slot takes 47 to 52, and row 53 starts the sequence types. The
// limits match the code that reads them: Type stops at 5, the last KV_Dorn_Effect_Type, and Stages
// at 3, the largest offset stage_offset accepts. Type defaults to 0, so a slot left alone is
// routed to the pass-through pair.
const KV_Parameter_Row kDornParameters[kDornParameterCount] = {
    {0, kAudioUnitParameterUnit_LinearGain, 1.0f, 0.0f, 1.0f},
    {1, kAudioUnitParameterUnit_LinearGain, 1.0f, -1.0f, 1.0f},
    {2, kAudioUnitParameterUnit_Boolean, 0.0f, 0.0f, 1.0f},
    {3, kAudioUnitParameterUnit_BPM, 120.0f, 20.0f, 400.0f},
    {4, kAudioUnitParameterUnit_Boolean, 0.0f, 0.0f, 1.0f},
    {5, kAudioUnitParameterUnit_Indexed, 0.0f, 0.0f, 5.0f},
    {6, kAudioUnitParameterUnit_Hertz, 800.0f, 0.0f, 16000.0f},
    {7, kAudioUnitParameterUnit_Generic, 0.5f, 0.0f, 1.0f},
    {8, kAudioUnitParameterUnit_Generic, 0.333f, 0.0f, 1.0f},
    {9, kAudioUnitParameterUnit_Indexed, 0.0f, 0.0f, 3.0f},
    {10, kAudioUnitParameterUnit_Indexed, 0.0f, 0.0f, 9.0f},
    {11, kAudioUnitParameterUnit_Indexed, 0.0f, 0.0f, 5.0f},
    {12, kAudioUnitParameterUnit_Hertz, 800.0f, 0.0f, 16000.0f},
    {13, kAudioUnitParameterUnit_Generic, 0.5f, 0.0f, 1.0f},
    {14, kAudioUnitParameterUnit_Generic, 0.333f, 0.0f, 1.0f},
    {15, kAudioUnitParameterUnit_Indexed, 0.0f, 0.0f, 3.0f},
    {16, kAudioUnitParameterUnit_Indexed, 0.0f, 0.0f, 9.0f},
    {17, kAudioUnitParameterUnit_Indexed, 0.0f, 0.0f, 5.0f},
    {18, kAudioUnitParameterUnit_Hertz, 800.0f, 0.0f, 16000.0f},
    {19, kAudioUnitParameterUnit_Generic, 0.5f, 0.0f, 1.0f},
    {20, kAudioUnitParameterUnit_Generic, 0.333f, 0.0f, 1.0f},
    {21, kAudioUnitParameterUnit_Indexed, 0.0f, 0.0f, 3.0f},
    {22, kAudioUnitParameterUnit_Indexed, 0.0f, 0.0f, 9.0f},
    {23, kAudioUnitParameterUnit_Indexed, 0.0f, 0.0f, 5.0f},
    {24, kAudioUnitParameterUnit_Hertz, 800.0f, 0.0f, 16000.0f},
    {25, kAudioUnitParameterUnit_Generic, 0.5f, 0.0f, 1.0f},
    {26, kAudioUnitParameterUnit_Generic, 0.333f, 0.0f, 1.0f},
    {27, kAudioUnitParameterUnit_Indexed, 0.0f, 0.0f, 3.0f},
    {28, kAudioUnitParameterUnit_Indexed, 0.0f, 0.0f, 9.0f},
    {29, kAudioUnitParameterUnit_Indexed, 0.0f, 0.0f, 5.0f},
    {30, kAudioUnitParameterUnit_Hertz, 800.0f, 0.0f, 16000.0f},
    {31, kAudioUnitParameterUnit_Generic, 0.5f, 0.0f, 1.0f},
    {32, kAudioUnitParameterUnit_Generic, 0.333f, 0.0f, 1.0f},
    {33, kAudioUnitParameterUnit_Indexed, 0.0f, 0.0f, 3.0f},
    {34, kAudioUnitParameterUnit_Indexed, 0.0f, 0.0f, 9.0f},
    {35, kAudioUnitParameterUnit_Indexed, 0.0f, 0.0f, 5.0f},
    {36, kAudioUnitParameterUnit_Hertz, 800.0f, 0.0f, 16000.0f},
    {37, kAudioUnitParameterUnit_Generic, 0.5f, 0.0f, 1.0f},
    {38, kAudioUnitParameterUnit_Generic, 0.333f, 0.0f, 1.0f},
    {39, kAudioUnitParameterUnit_Indexed, 0.0f, 0.0f, 3.0f},
    {40, kAudioUnitParameterUnit_Indexed, 0.0f, 0.0f, 9.0f},
    {41, kAudioUnitParameterUnit_Indexed, 0.0f, 0.0f, 5.0f},
    {42, kAudioUnitParameterUnit_Hertz, 800.0f, 0.0f, 16000.0f},
    {43, kAudioUnitParameterUnit_Generic, 0.5f, 0.0f, 1.0f},
    {44, kAudioUnitParameterUnit_Generic, 0.333f, 0.0f, 1.0f},
    {45, kAudioUnitParameterUnit_Indexed, 0.0f, 0.0f, 3.0f},
    {46, kAudioUnitParameterUnit_Indexed, 0.0f, 0.0f, 9.0f},
    {47, kAudioUnitParameterUnit_Indexed, 0.0f, 0.0f, 5.0f},
    {48, kAudioUnitParameterUnit_Hertz, 800.0f, 0.0f, 16000.0f},
    {49, kAudioUnitParameterUnit_Generic, 0.5f, 0.0f, 1.0f},
    {50, kAudioUnitParameterUnit_Generic, 0.333f, 0.0f, 1.0f},
    {51, kAudioUnitParameterUnit_Indexed, 0.0f, 0.0f, 3.0f},
    {52, kAudioUnitParameterUnit_Indexed, 0.0f, 0.0f, 9.0f},
    {53, kAudioUnitParameterUnit_Indexed, 0.0f, 0.0f, 2.0f},
    {54, kAudioUnitParameterUnit_Indexed, 0.0f, 0.0f, 2.0f},
    {55, kAudioUnitParameterUnit_Indexed, 0.0f, 0.0f, 2.0f},
    {56, kAudioUnitParameterUnit_Indexed, 0.0f, 0.0f, 2.0f},
    {57, kAudioUnitParameterUnit_Indexed, 0.0f, 0.0f, 2.0f},
    {58, kAudioUnitParameterUnit_Indexed, 0.0f, 0.0f, 2.0f},
    {59, kAudioUnitParameterUnit_Indexed, 0.0f, 0.0f, 2.0f},
    {60, kAudioUnitParameterUnit_Indexed, 0.0f, 0.0f, 2.0f},
    {61, kAudioUnitParameterUnit_MixerFaderCurve1, 1.0f, 0.0f, 1.0f},
    {62, kAudioUnitParameterUnit_MixerFaderCurve1, 1.0f, 0.0f, 1.0f},
    {63, kAudioUnitParameterUnit_MixerFaderCurve1, 1.0f, 0.0f, 1.0f},
    {64, kAudioUnitParameterUnit_MixerFaderCurve1, 1.0f, 0.0f, 1.0f},
    {65, kAudioUnitParameterUnit_MixerFaderCurve1, 1.0f, 0.0f, 1.0f},
    {66, kAudioUnitParameterUnit_MixerFaderCurve1, 1.0f, 0.0f, 1.0f},
    {67, kAudioUnitParameterUnit_MixerFaderCurve1, 1.0f, 0.0f, 1.0f},
    {68, kAudioUnitParameterUnit_MixerFaderCurve1, 1.0f, 0.0f, 1.0f},
};

const char* const kDornParameterNames[kDornParameterCount] = {
    "Output Level",         "Wet/Dry Mix",          "Sync With Host",       "Tempo",
    "Stereo Split",         "Effect 1 Type",        "Effect 1 Frequency",   "Effect 1 Resonance",
    "Effect 1 Drive",       "Effect 1 Stages",      "Effect 1 Formant",     "Effect 2 Type",
    "Effect 2 Frequency",   "Effect 2 Resonance",   "Effect 2 Drive",       "Effect 2 Stages",
    "Effect 2 Formant",     "Effect 3 Type",        "Effect 3 Frequency",   "Effect 3 Resonance",
    "Effect 3 Drive",       "Effect 3 Stages",      "Effect 3 Formant",     "Effect 4 Type",
    "Effect 4 Frequency",   "Effect 4 Resonance",   "Effect 4 Drive",       "Effect 4 Stages",
    "Effect 4 Formant",     "Effect 5 Type",        "Effect 5 Frequency",   "Effect 5 Resonance",
    "Effect 5 Drive",       "Effect 5 Stages",      "Effect 5 Formant",     "Effect 6 Type",
    "Effect 6 Frequency",   "Effect 6 Resonance",   "Effect 6 Drive",       "Effect 6 Stages",
    "Effect 6 Formant",     "Effect 7 Type",        "Effect 7 Frequency",   "Effect 7 Resonance",
    "Effect 7 Drive",       "Effect 7 Stages",      "Effect 7 Formant",     "Effect 8 Type",
    "Effect 8 Frequency",   "Effect 8 Resonance",   "Effect 8 Drive",       "Effect 8 Stages",
    "Effect 8 Formant",     "Sequence 1 Type",      "Sequence 2 Type",      "Sequence 3 Type",
    "Sequence 4 Type",      "Sequence 5 Type",      "Sequence 6 Type",      "Sequence 7 Type",
    "Sequence 8 Type",      "Sequence 1 Mix Level", "Sequence 2 Mix Level", "Sequence 3 Mix Level",
    "Sequence 4 Mix Level", "Sequence 5 Mix Level", "Sequence 6 Mix Level", "Sequence 7 Mix Level",
    "Sequence 8 Mix Level",
};

// Decides from the ID alone, without reading the row table. Stages and Formant get no names,
// although their unit is Indexed too.
KV_Value_Strings dorn_value_strings(unsigned id) {
  // The order follows KV_Dorn_Effect_Type, so value 4 reads "Formant Low Pass". Static storage
  // keeps the returned pointer valid after the call.
  static const char* const effect_types[] = {"None/Tremolo", "Low Pass",         "Band Pass",
                                             "High Pass",    "Formant Low Pass", "Formant Band Pass"};
  // Three names for the values 0 to 2, the range of rows 53 to 60.
  static const char* const sequence_types[] = {"Off", "Level", "Curve"};
  // True for the first ID of a slot block: 17 gives (17 - 5) % 6 = 0, Effect 3 Type, while 18
  // gives 1. Both bounds are needed. Without the lower one the unsigned difference wraps, and ID 1
  // gives 4294967292, a multiple of 6, so Wet/Dry Mix would get effect names. Without the upper
  // one ID 53 gives 48 and would pass as a ninth slot.
  const bool effect_type = id >= kDornSlotParameterBase && id < kDornSequenceTypeId &&
                           (id - kDornSlotParameterBase) % kDornSlotParameterCount == 0;
  // The count comes from the array, so a new name is counted here, but the Type rows' maximum of 5
  // has to be raised by hand.
  if (effect_type) return {effect_types, std::size(effect_types)};
  // The upper bound is exclusive: 60 is the last sequence type, 61 the first mix level.
  if (id >= kDornSequenceTypeId && id < kDornSequenceMixLevelId) return {sequence_types, std::size(sequence_types)};
  // IDs of 69 and above also end here, since no table is indexed.
  return {nullptr, 0};
}
