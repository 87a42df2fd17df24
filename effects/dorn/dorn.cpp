/*
 * Joins the shared sequencer layer to Dorn's parameter layout and its ladder and formant slot
 * effects, then registers the class as an audio component.
 */
#include "dorn.h"

#include "dorn_layout.h"
#include "dorn_slot_effects.h"
#include "effect_slot_stage.h"

namespace {

const KV_Product_Description kDornDescription = {kDornLayout, KV_BUNDLE_IDENTIFIER, "DornViewFactory", 0x20200};

}  // namespace

Dorn::Dorn(AudioComponentInstance component)
    : KV_Sequencer_Effect(component, kDornDescription,
                          std::make_unique<KV_Effect_Slot_Stage>(std::make_unique<KV_Dorn_Slot_Effects>())) {}

COMPONENT_ENTRY(Dorn)
