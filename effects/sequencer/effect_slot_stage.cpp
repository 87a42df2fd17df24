/*
 * Runs eight slots through whichever effects the routing points at, each slot working in place on
 * its own copy of the input. allocate must run before reset, configure or rendering, as it creates
 * the objects they use. configure then updates the routing that the three render methods follow.
 * The mutex covers creation, reset and residency, but configure and rendering take no lock.
 */
#include "effect_slot_stage.h"

#include <algorithm>

#include "mix_law.h"

KV_Effect_Slot_Stage::KV_Effect_Slot_Stage(std::unique_ptr<KV_Slot_Effects> effects) : product(std::move(effects)) {}

void KV_Effect_Slot_Stage::allocate(float sample_period) {
  std::lock_guard<std::mutex> hold(memory);
  auto stereo = std::make_unique<KV_Pass_Effect_Stereo>(sample_period);
  auto mono = std::make_unique<KV_Pass_Effect_Mono>(sample_period);
  slots.pass_stereo = stereo.get();
  slots.pass_mono = mono.get();
  pass_stereo = std::move(stereo);
  pass_mono = std::move(mono);
  // Gives every slot a valid effect before the product's own exist, so no routing pointer stays
  // null until the first configure.
  for (unsigned k = 0; k < kSequenceCount; ++k) slots.route_to_pass(k);
  product->create_effects(sample_period);
  // Set last and under the lock, so make_resident does nothing until the product's effects exist.
  allocated = true;
}

void KV_Effect_Slot_Stage::reset(float sample_period, bool) {
  std::lock_guard<std::mutex> hold(memory);
  // Every effect compares the period with its own and rebuilds only on a change.
  pass_stereo->set_sample_period(sample_period);
  pass_mono->set_sample_period(sample_period);
  product->reset_effects(sample_period);
}

void KV_Effect_Slot_Stage::make_resident(const KV_Parameter_Snapshot& parameters, uint32_t output_channels) {
  std::lock_guard<std::mutex> hold(memory);
  if (allocated) product->make_resident(parameters, output_channels);
}

void KV_Effect_Slot_Stage::configure(const KV_Parameter_Snapshot& parameters, const KV_Slot_Context& context) {
  product->configure_effect_slots(parameters, context, slots);
}

// A slot whose sequence is Off adds nothing, so its effect is not run.
void KV_Effect_Slot_Stage::render_mono(const KV_Slot_Block& b) {
  for (unsigned k = 0; k < kSequenceCount; ++k) {
    if (b.sequence_type[k] == kSequence_Off) continue;
    // Processing overwrites its buffer, so each slot gets a fresh copy and the shared input stays
    // intact for the next one.
    std::copy_n(b.in_left, b.frames, b.slot_left[k]);
    slots.mono[k]->process_block(b.slot_left[k], b.frames);
  }
}

void KV_Effect_Slot_Stage::render_stereo(const KV_Slot_Block& b) {
  for (unsigned k = 0; k < kSequenceCount; ++k) {
    if (b.sequence_type[k] == kSequence_Off) continue;
    std::copy_n(b.in_left, b.frames, b.slot_left[k]);
    std::copy_n(b.in_right, b.frames, b.slot_right[k]);
    slots.stereo[k]->process_block(b.slot_left[k], b.slot_right[k], b.frames);
  }
}

void KV_Effect_Slot_Stage::render_split_stereo(const KV_Slot_Block& b) {
  for (unsigned k = 0; k < kSequenceCount; ++k) {
    if (b.sequence_type[k] == kSequence_Off) continue;
    const bool takes_left = k % 2 == 0;
    float* live = takes_left ? b.slot_left[k] : b.slot_right[k];
    std::copy_n(takes_left ? b.in_left : b.in_right, b.frames, live);
    // The even slots, counted from 0, feed the left channel and the odd ones the right. The other
    // channel is cleared, or samples from an earlier block would reach the mix.
    std::fill_n(takes_left ? b.slot_right[k] : b.slot_left[k], b.frames, 0.0f);
    slots.mono[k]->process_block(live, b.frames);
  }
}
