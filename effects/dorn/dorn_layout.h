/*
 * Fixes at compile time the numbering that ties Dorn's parameter IDs, table rows, names and value
 * strings together. Rows and names are both placed by ID, slot IDs are worked out from a
 * zero-based slot and a field, and the sequence IDs follow the last slot. kDornLayout gathers the
 * pieces and the product description hands it to the sequencer layer. configure_effect_slots reads
 * its values through kDornSlots and computes filter indices from the effect type values, so a
 * change in the numbering or the order of types reaches into that code too.
 */
#pragma once
// Dorn's layout, declared once for the effect, its slot effects, its editor
// and its demo-preset tool: 69 global parameters (the five master ones, six
// per effect slot, then the eight sequence types and the eight sequence mix
// levels) with their names, units, ranges, defaults and value strings.

#include "parameter_layout.h"

// 5 master + 8 slots x 6 fields + 8 types + 8 mix levels = 69, so IDs run 0..68. One more field
// per slot would add eight and move both sequence ID bases.
constexpr unsigned kDornParameterCount = 69;

// Slot N's parameters from 5 + 6 (N - 1), in this order.
enum KV_Dorn_Slot_Field : unsigned {
  // Rounded to the nearest whole number before use; 0 and whatever falls outside 1..5 send the
  // slot to the pass-through pair.
  kDornSlot_Type = 0,       // KV_Dorn_Effect_Type
  // Becomes the cutoff of the three ladder types; the formant types are given a vowel instead.
  kDornSlot_Frequency = 1,  // Hz
  // 0 .. 1, passed to ladder and formant effects alike, after the cutoff or vowel.
  kDornSlot_Resonance = 2,
  // 0 .. 1, the first setting passed to the chosen mono and stereo pair.
  kDornSlot_Drive = 3,
  // Added to four times the type's place in its family: a band pass at 3 selects index 4 x 1 + 3 =
  // 7. Values that round outside 1..3 count as 0.
  kDornSlot_Stages = 4,   // 0 .. 3: one to four ladder stages
  // Matters to the two formant types only, after rounding to a whole row number.
  kDornSlot_Formant = 5,  // 0 .. 9: a row of the vowel table
};
// Six is the ID step from one slot to the next. id() counts slots from zero, so Effect 3 Resonance
// is id(2, kDornSlot_Resonance) = 5 + 6 x 2 + 2 = 19.
inline constexpr KV_Slot_Parameters kDornSlots{6};

// Follows slot 8, whose last field is 5 + 6 x 7 + 5 = 52. Sequences are added from zero: sequence
// 3 has its type at 53 + 2 = 55.
constexpr unsigned kDornSequenceTypeId = 53;      // Sequence 1 Type .. Sequence 8 Type: 53..60
constexpr unsigned kDornSequenceMixLevelId = 61;  // Sequence 1 Mix Level .. 8: 61..68

// Effect N Type values.
enum KV_Dorn_Effect_Type : long {
  // A pass-through that the slot's sequence still scales, which is why its value string also says
  // Tremolo.
  kDornEffect_None = 0,
  // The ladder types must stay consecutive and in this order: four times the distance from this
  // value is the base index, 0, 4 or 8, to which the stages are added.
  kDornEffect_LowPass = 1,
  kDornEffect_BandPass = 2,
  kDornEffect_HighPass = 3,
  // The formant types count afresh from here, giving 0..3 for low pass and 4..7 for band pass.
  kDornEffect_FormantLowPass = 4,
  kDornEffect_FormantBandPass = 5,
};

// Each row reads ID, unit, default, minimum, maximum: ID 6 starts at 800 Hz within 0..16000. A
// row's position must equal its ID, and kTempoRow fills position 3. Slots start as type 0 and
// sequences as Off.
inline constexpr KV_Parameter_Row kDornParameters[kDornParameterCount] = {
    {0, kAudioUnitParameterUnit_LinearGain, 1.0f, 0.0f, 1.0f},
    {1, kAudioUnitParameterUnit_LinearGain, 1.0f, -1.0f, 1.0f},
    {2, kAudioUnitParameterUnit_Boolean, 0.0f, 0.0f, 1.0f},
    kTempoRow,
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

// Matched to the rows by position alone, so a name inserted or dropped shifts all that follow. Too
// few names would still compile here, leaving null pointers at the end.
inline constexpr const char* kDornParameterNames[kDornParameterCount] = {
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

// The value strings of Effect N Type and of Sequence N Type.
inline constexpr const char* kDornEffectTypeStrings[] = {"None/Tremolo", "Low Pass",         "Band Pass",
                                                         "High Pass",    "Formant Low Pass", "Formant Band Pass"};
// Indexed by the parameter's value, so the three strings must match the 0..2 range of rows 53..60.
inline constexpr const char* kDornSequenceTypeStrings[] = {"Off", "Level", "Curve"};

// The order of the arguments matters: effect type strings come before sequence type strings, and
// the type ID before the mix level ID.
inline constexpr KV_Parameter_Layout kDornLayout{kDornParameters,        kDornParameterNames,      kDornSlots,
                                                 kDornEffectTypeStrings, kDornSequenceTypeStrings, kDornSequenceTypeId,
                                                 kDornSequenceMixLevelId};
// Evaluated while compiling, so a layout that is_laid_out rejects stops the build.
static_assert(is_laid_out(kDornLayout));
