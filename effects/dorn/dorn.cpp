/*
 * Ties Dorn's parameter tables, value strings and slot effects to the shared sequencer layer.
 */
#include "dorn.h"

#include "dorn_parameters.h"
#include "dorn_slot_effects.h"
#include "effect_slot_stage.h"

namespace {

const KV_Product_Description kDornDescription = {
    kDornParameters,      kDornParameterNames, kDornEngineLayout, &dorn_value_strings,
    KV_BUNDLE_IDENTIFIER, "DornViewFactory",   0x20200,
};

}  // namespace

// Ownership passes inward by unique_ptr: the stage takes the slot effects.
Dorn::Dorn(AudioComponentInstance component)
    : KV_Sequencer_Effect(component, kDornDescription,
                          std::make_unique<KV_Effect_Slot_Stage>(std::make_unique<KV_Dorn_Slot_Effects>())) {}

COMPONENT_ENTRY(Dorn)
