#pragma once
// VixV2's 70 global parameters: output and mix, tempo, split, six per filter
// slot, Filter X, then the eight sequence types and the eight sequence mix
// levels.

#include "product_description.h"

constexpr unsigned kVixParameterCount = 70;
constexpr unsigned kVixSequenceTypeId = 54;      // Sequence 1 Type .. Sequence 8 Type: 54..61
constexpr unsigned kVixSequenceMixLevelId = 62;  // Sequence 1 Mix Level .. 8: 62..69
constexpr KV_Engine_Layout kVixEngineLayout{kVixParameterCount, kVixSequenceTypeId, kVixSequenceMixLevelId};

extern const KV_Parameter_Row kVixParameters[kVixParameterCount];
extern const char* const kVixParameterNames[kVixParameterCount];

// "Lowpass", "Bandpass", "Highpass" for Filter Type N (5 + 6k), "Off",
// "Constant", "Bezier Curve" for Sequence N Type (54..61).
KV_Value_Strings vix_value_strings(unsigned id);
