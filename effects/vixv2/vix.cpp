/*
 * Builds the effect by handing the shared sequencer layer its fixed description and a slot stage
 * to own.
 */
#include "vix.h"

#include "vix_layout.h"
#include "vix_slot_stage.h"

namespace {

const KV_Product_Description kVixDescription = {kVixLayout, KV_BUNDLE_IDENTIFIER, "VixV2ViewFactory", 0x00030200};

}  // namespace

Vix::Vix(AudioComponentInstance component)
    : KV_Sequencer_Effect(component, kVixDescription, std::make_unique<KV_Vix_Slot_Stage>()) {}

COMPONENT_ENTRY(Vix)
