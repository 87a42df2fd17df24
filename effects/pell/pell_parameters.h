#pragma once
// Pell's 77 global parameters: output and mix, tempo, split, seven per effect
// slot, then the eight sequence types and the eight sequence mix levels.

#include "product_description.h"

constexpr unsigned kPellParameterCount = 77;
constexpr unsigned kPellSequenceTypeId = 61;      // Sequence 1 Type .. Sequence 8 Type: 61..68
constexpr unsigned kPellSequenceMixLevelId = 69;  // Sequence 1 Mix Level .. 8: 69..76
constexpr KV_Engine_Layout kPellEngineLayout{kPellParameterCount, kPellSequenceTypeId, kPellSequenceMixLevelId};

extern const KV_Parameter_Row kPellParameters[kPellParameterCount];
extern const char* const kPellParameterNames[kPellParameterCount];

// "None/Tremolo" .. "Harmonic Generator" for Effect N Type (5 + 7k), "Off",
// "Level", "Curve" for Sequence N Type (61..68).
KV_Value_Strings pell_value_strings(unsigned id);
