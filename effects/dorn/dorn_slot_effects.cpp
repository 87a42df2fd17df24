#include "dorn_slot_effects.h"

void KV_Dorn_Slot_Effects::create_effects(float) {}

void KV_Dorn_Slot_Effects::set_sample_period(float) {}

void KV_Dorn_Slot_Effects::configure_effect_slots(KV_Engine_Host&, KV_Slot_Routing& routing) {
  for (unsigned k = 0; k < kSequenceCount; ++k) routing.route_to_pass(k);
}
