#pragma once
// Dorn's 69 global parameters: output and mix, tempo, split, six per effect
// slot, then the eight sequence types and the eight sequence mix levels.

#include "product_description.h"

constexpr unsigned kDornParameterCount = 69;
constexpr unsigned kDornSequenceTypeId = 53;      // Sequence 1 Type .. Sequence 8 Type: 53..60
constexpr unsigned kDornSequenceMixLevelId = 61;  // Sequence 1 Mix Level .. 8: 61..68
constexpr KV_Engine_Layout kDornEngineLayout{kDornParameterCount, kDornSequenceTypeId, kDornSequenceMixLevelId};

extern const KV_Parameter_Row kDornParameters[kDornParameterCount];
extern const char* const kDornParameterNames[kDornParameterCount];

// "None/Tremolo" .. "Formant Band Pass" for Effect N Type (5 + 6k), "Off",
// "Level", "Curve" for Sequence N Type (53..60).
KV_Value_Strings dorn_value_strings(unsigned id);
