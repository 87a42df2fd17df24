#include "dorn_slot_effects.h"

#include <cmath>

#include "slot_effect_arrays.h"

namespace {

// Stages 1, 2 and 3 (two to four ladder stages) offset the ladder index; any
// other value gives the one-stage ladder.
unsigned stage_offset(float stages_value) {
  const long stages = lrintf(stages_value);
  return (stages >= 1 && stages <= 3) ? static_cast<unsigned>(stages) : 0u;
}

// Points the slot at the pair and configures it, each call on the mono effect
// first: drive, the kind's own setting (cutoff or vowel), resonance, ladder.
template <class Mono, class Stereo, class Set_Own>
void configure_pair(KV_Slot_Routing& routing, unsigned slot, Mono& mono, Stereo& stereo, float drive, Set_Own set_own,
                    float resonance, unsigned type_index) {
  routing.mono[slot] = &mono;
  routing.stereo[slot] = &stereo;
  mono.set_drive(drive);
  stereo.set_drive(drive);
  set_own(mono);
  set_own(stereo);
  mono.set_resonance(resonance);
  stereo.set_resonance(resonance);
  mono.select_type(type_index);
  stereo.select_type(type_index);
}

}  // namespace

void KV_Dorn_Slot_Effects::create_effects(float sample_period) {
  create_all(formant_effect_mono, sample_period);
  create_all(formant_effect_stereo, sample_period);
  create_all(filter_effect_mono, sample_period);
  create_all(filter_effect_stereo, sample_period);
}

void KV_Dorn_Slot_Effects::reset_effects(float sample_period) {
  set_period_all(formant_effect_mono, sample_period);
  set_period_all(formant_effect_stereo, sample_period);
  set_period_all(filter_effect_mono, sample_period);
  set_period_all(filter_effect_stereo, sample_period);
}

void KV_Dorn_Slot_Effects::configure_effect_slots(const KV_Parameter_Snapshot& parameters, const KV_Slot_Context&,
                                                  KV_Slot_Routing& routing) {
  for (unsigned k = 0; k < kSequenceCount; ++k) {
    // A type outside 1..5 (5.6 rounds to 6) runs the pass pair.
    const long type = lrintf(parameters[kDornSlots.id(k, kDornSlot_Type)]);
    const float cutoff = parameters[kDornSlots.id(k, kDornSlot_Frequency)];
    const float resonance = parameters[kDornSlots.id(k, kDornSlot_Resonance)];
    const float drive = parameters[kDornSlots.id(k, kDornSlot_Drive)];
    const unsigned offset = stage_offset(parameters[kDornSlots.id(k, kDornSlot_Stages)]);
    // Negative vowels wrap to large rows, which the formant effect takes as its last vowel.
    const auto vowel = static_cast<unsigned>(lrintf(parameters[kDornSlots.id(k, kDornSlot_Formant)]));

    switch (type) {
      case kDornEffect_LowPass:
      case kDornEffect_BandPass:
      case kDornEffect_HighPass:
        configure_pair(
            routing, k, *filter_effect_mono[k], *filter_effect_stereo[k], drive,
            [cutoff](auto& effect) { effect.set_cutoff(cutoff); }, resonance,
            4u * static_cast<unsigned>(type - kDornEffect_LowPass) + offset);
        break;
      case kDornEffect_FormantLowPass:
      case kDornEffect_FormantBandPass:
        configure_pair(
            routing, k, *formant_effect_mono[k], *formant_effect_stereo[k], drive,
            [vowel](auto& effect) { effect.set_vowel(vowel); }, resonance,
            4u * static_cast<unsigned>(type - kDornEffect_FormantLowPass) + offset);
        break;
      default:
        routing.route_to_pass(k);
        break;
    }
  }
}
