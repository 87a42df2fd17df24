#pragma once
// Dorn's 69 global parameters: output and mix, tempo, split, six per effect
// slot, then the eight sequence types and the eight sequence mix levels.

#include <AudioToolbox/AudioToolbox.h>

#include "sequencer_engine.h"

constexpr unsigned kDornParameterCount = 69;
constexpr unsigned kDornSequenceTypeId = 53;      // Sequence 1 Type .. Sequence 8 Type: 53..60
constexpr unsigned kDornSequenceMixLevelId = 61;  // Sequence 1 Mix Level .. 8: 61..68
constexpr KV_Engine_Layout kDornEngineLayout{kDornParameterCount, kDornSequenceTypeId, kDornSequenceMixLevelId};

struct KV_Parameter_Row {
  uint32_t id;
  uint32_t unit;  // AudioUnitParameterUnit
  float default_value;
  float min_value;
  float max_value;
};

extern const KV_Parameter_Row kDornParameters[kDornParameterCount];
extern const char* const kDornParameterNames[kDornParameterCount];

// Effect N Type (5 + 6k) and Sequence N Type (53..60) have value strings.
bool is_dorn_effect_type(unsigned id);
bool is_dorn_sequence_type(unsigned id);
