#include "dorn_slot_effects.h"

#include <cmath>

namespace {

template <class Effects>
void create_all(Effects& effects, float sample_period) {
  for (auto& e : effects) e = std::make_unique<typename Effects::value_type::element_type>(sample_period);
}

template <class Effects>
void set_period_all(Effects& effects, float sample_period) {
  for (auto& e : effects)
    if (e) e->set_sample_period(sample_period);
}

// Stages 1, 2 and 3 (two to four ladder stages) offset the ladder index; any
// other value gives the one-stage ladder.
unsigned stage_offset(float stages_value) {
  const long stages = lrintf(stages_value);
  return (stages >= 1 && stages <= 3) ? static_cast<unsigned>(stages) : 0u;
}

}  // namespace

void KV_Dorn_Slot_Effects::create_effects(float sample_period) {
  create_all(formant_effect_mono, sample_period);
  create_all(formant_effect_stereo, sample_period);
  create_all(filter_effect_mono, sample_period);
  create_all(filter_effect_stereo, sample_period);
}

void KV_Dorn_Slot_Effects::set_sample_period(float sample_period) {
  set_period_all(formant_effect_mono, sample_period);
  set_period_all(formant_effect_stereo, sample_period);
  set_period_all(filter_effect_mono, sample_period);
  set_period_all(filter_effect_stereo, sample_period);
}

void KV_Dorn_Slot_Effects::configure_effect_slots(KV_Engine_Host& host, KV_Slot_Routing& routing) {
  for (unsigned k = 0; k < kSequenceCount; ++k) {
    const unsigned id = kDornSlotParameterBase + kDornSlotParameterCount * k;
    const long type = lrintf(host.parameter(id));
    const float cutoff = host.parameter(id + 1);
    const float resonance = host.parameter(id + 2);
    const float drive = host.parameter(id + 3);
    const unsigned offset = stage_offset(host.parameter(id + 4));
    // Negative vowels wrap to large rows, which the formant effect takes as its last vowel.
    const auto vowel = static_cast<unsigned>(lrintf(host.parameter(id + 5)));

    switch (type) {
      case kDornEffect_LowPass:
      case kDornEffect_BandPass:
      case kDornEffect_HighPass:
        routing.mono[k] = filter_effect_mono[k].get();
        routing.stereo[k] = filter_effect_stereo[k].get();
        configure_filter(k, drive, cutoff, resonance, 4u * static_cast<unsigned>(type - kDornEffect_LowPass) + offset);
        break;
      case kDornEffect_FormantLowPass:
      case kDornEffect_FormantBandPass:
        routing.mono[k] = formant_effect_mono[k].get();
        routing.stereo[k] = formant_effect_stereo[k].get();
        configure_formant(k, drive, vowel, resonance,
                          4u * static_cast<unsigned>(type - kDornEffect_FormantLowPass) + offset);
        break;
      default:
        routing.route_to_pass(k);
        break;
    }
  }
}

void KV_Dorn_Slot_Effects::configure_filter(unsigned slot, float drive, float cutoff, float resonance,
                                            unsigned type_index) {
  KV_Filter_Effect_Mono& mono = *filter_effect_mono[slot];
  KV_Filter_Effect_Stereo& stereo = *filter_effect_stereo[slot];
  mono.set_drive(drive);
  stereo.set_drive(drive);
  mono.set_cutoff(cutoff);
  stereo.set_cutoff(cutoff);
  mono.set_resonance(resonance);
  stereo.set_resonance(resonance);
  mono.select_type(type_index);
  stereo.select_type(type_index);
}

void KV_Dorn_Slot_Effects::configure_formant(unsigned slot, float drive, unsigned vowel, float resonance,
                                             unsigned type_index) {
  KV_Formant_Effect_Mono& mono = *formant_effect_mono[slot];
  KV_Formant_Effect_Stereo& stereo = *formant_effect_stereo[slot];
  mono.set_drive(drive);
  stereo.set_drive(drive);
  mono.set_vowel(vowel);
  stereo.set_vowel(vowel);
  mono.set_resonance(resonance);
  stereo.set_resonance(resonance);
  mono.select_type(type_index);
  stereo.select_type(type_index);
}
