#pragma once
// Dorn's slot effects: per slot a ladder filter pair and a formant pair, of
// which the slot's Effect N Type picks one, or the shared pass-through pair.

#include <array>
#include <memory>

#include "dorn_layout.h"
#include "effect_slot_stage.h"
#include "filterbank/filter_effect.h"
#include "filterbank/formant_effect.h"

class KV_Dorn_Slot_Effects : public KV_Slot_Effects {
 public:
  void create_effects(float sample_period) override;
  void reset_effects(float sample_period) override;
  void configure_effect_slots(const KV_Parameter_Snapshot& parameters, const KV_Slot_Context& context,
                              KV_Slot_Routing& routing) override;

  const KV_Filter_Effect_Mono* filter_mono(unsigned slot) const { return filter_effect_mono[slot].get(); }
  const KV_Filter_Effect_Stereo* filter_stereo(unsigned slot) const { return filter_effect_stereo[slot].get(); }
  const KV_Formant_Effect_Mono* formant_mono(unsigned slot) const { return formant_effect_mono[slot].get(); }
  const KV_Formant_Effect_Stereo* formant_stereo(unsigned slot) const { return formant_effect_stereo[slot].get(); }

 private:
  std::array<std::unique_ptr<KV_Formant_Effect_Mono>, kSequenceCount> formant_effect_mono;
  std::array<std::unique_ptr<KV_Formant_Effect_Stereo>, kSequenceCount> formant_effect_stereo;
  std::array<std::unique_ptr<KV_Filter_Effect_Mono>, kSequenceCount> filter_effect_mono;
  std::array<std::unique_ptr<KV_Filter_Effect_Stereo>, kSequenceCount> filter_effect_stereo;
};
