#pragma once
// Dorn's slot effects: the hooks through which each slot gets its ladder
// filter or formant effect pair. Until those effects join, every slot runs the
// engine's shared pass-through pair, whatever its Effect N Type.

#include "slot_effects.h"

// Slot N's parameters start at 5 + 6 (N - 1): Type, Frequency, Resonance, Drive, Stages, Formant.
constexpr unsigned kDornSlotParameterBase = 5;
constexpr unsigned kDornSlotParameterCount = 6;

class KV_Dorn_Slot_Effects : public KV_Slot_Effects {
 public:
  void create_effects(float sample_period) override;
  void set_sample_period(float sample_period) override;
  void configure_effect_slots(KV_Engine_Host& host, KV_Slot_Routing& routing) override;
};
