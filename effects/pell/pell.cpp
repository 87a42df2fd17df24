/*
 * Joins the shared sequencer layer to Pell's parameter layout and its modulation and delay slot
 * effects, then registers the class as an audio component.
 */
#include "pell.h"

#include "effect_slot_stage.h"
#include "pell_layout.h"
#include "pell_slot_effects.h"

namespace {

const KV_Product_Description kPellDescription = {kPellLayout, KV_BUNDLE_IDENTIFIER, "PellViewFactory", 0x20200};

}  // namespace

Pell::Pell(AudioComponentInstance component)
    : KV_Sequencer_Effect(component, kPellDescription,
                          std::make_unique<KV_Effect_Slot_Stage>(std::make_unique<KV_Pell_Slot_Effects>())) {}

COMPONENT_ENTRY(Pell)
