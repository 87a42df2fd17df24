#pragma once
// The product's part of the engine: the effect objects its slots run. The
// engine owns the shared pass-through pair; a product adds its own effects
// through these hooks and owns them.

#include "core/effect.h"
#include "core/pass_effect.h"
#include "engine_host.h"
#include "sequence_store.h"

// The effect each slot runs, and the pass-through pair every slot falls back to.
struct KV_Slot_Routing {
  KV_Effect_Mono* mono[kSequenceCount] = {};
  KV_Effect_Stereo* stereo[kSequenceCount] = {};
  KV_Pass_Effect_Mono* pass_mono = nullptr;
  KV_Pass_Effect_Stereo* pass_stereo = nullptr;

  void route_to_pass(unsigned slot) {
    mono[slot] = pass_mono;
    stereo[slot] = pass_stereo;
  }
};

class KV_Slot_Effects {
 public:
  virtual ~KV_Slot_Effects() = default;
  // First Initialize, right after the pass pair: create the product's effects.
  virtual void create_effects(float sample_period) = 0;
  // Every Reset once the effects exist, right after the pass pair.
  virtual void set_sample_period(float sample_period) = 0;
  // Control rate, on the render thread between blocks: point each slot at the
  // effects it runs and push the slot's parameters into them.
  virtual void configure_effect_slots(KV_Engine_Host& host, KV_Slot_Routing& routing) = 0;
};
