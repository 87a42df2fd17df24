#pragma once
// Pell's slot effects: per slot a vibrato, an all-pass "Reverb Delay", a ring
// modulator, a sub-octave and a harmonic generator pair, of which the slot's
// Effect N Type picks one, or the shared pass-through pair. Every pair of a
// slot is configured at every control update, whichever one the slot runs.

#include <array>
#include <memory>

#include "core/allpass_vibrator_effect.h"
#include "core/harmonic_generator_effect.h"
#include "core/ring_modulator_effect.h"
#include "core/sub_octave_effect.h"
#include "core/vibrato_delay_effect.h"
#include "effect_slot_stage.h"
#include "pell_layout.h"

constexpr float kPellHarmonicWindow = 0.25f;  // s, the harmonic generators' sweep window
constexpr float kPellHarmonicGain = 1.0f;

class KV_Pell_Slot_Effects : public KV_Slot_Effects {
 public:
  void create_effects(float sample_period) override;
  void reset_effects(float sample_period) override;
  void configure_effect_slots(const KV_Parameter_Snapshot& parameters, const KV_Slot_Context& context,
                              KV_Slot_Routing& routing) override;
  // The lines and grain buffers of the effects the slots' types select, for
  // the channels they run: mono output and the stereo split run the mono
  // effects, stereo output the stereo ones.
  void make_resident(const KV_Parameter_Snapshot& parameters, uint32_t output_channels) override;
  // Every Effect N Type and Stereo Split.
  bool residency_depends_on(unsigned id) const override;

  template <class Effect>
  using Slots = std::array<std::unique_ptr<Effect>, kSequenceCount>;

  const Slots<KV_Vibrato_Delay_Effect_Mono>& vibrato_mono() const { return vibrato_effect_mono; }
  const Slots<KV_Vibrato_Delay_Effect_Stereo>& vibrato_stereo() const { return vibrato_effect_stereo; }
  const Slots<KV_Allpass_Vibrator_Effect_Mono>& allpass_mono() const { return allpass_vibrator_effect_mono; }
  const Slots<KV_Allpass_Vibrator_Effect_Stereo>& allpass_stereo() const { return allpass_vibrator_effect_stereo; }
  const Slots<KV_Ring_Modulator_Effect_Mono>& ring_mono() const { return ring_modulator_effect_mono; }
  const Slots<KV_Ring_Modulator_Effect_Stereo>& ring_stereo() const { return ring_modulator_effect_stereo; }
  const Slots<KV_Sub_Octave_Effect_Mono>& sub_octave_mono() const { return sub_octave_effect_mono; }
  const Slots<KV_Sub_Octave_Effect_Stereo>& sub_octave_stereo() const { return sub_octave_effect_stereo; }
  const Slots<KV_Harmonic_Generator_Effect_Mono>& harmonic_mono() const { return harmonic_generator_effect_mono; }
  const Slots<KV_Harmonic_Generator_Effect_Stereo>& harmonic_stereo() const { return harmonic_generator_effect_stereo; }

 private:
  // Calls use(mono, stereo) with the pair of slot k that `type` selects; false,
  // calling nothing, for a type that selects the pass pair.
  template <class Use>
  bool on_selected_pair(unsigned k, unsigned type, Use use);

  Slots<KV_Sub_Octave_Effect_Stereo> sub_octave_effect_stereo;
  Slots<KV_Sub_Octave_Effect_Mono> sub_octave_effect_mono;
  Slots<KV_Vibrato_Delay_Effect_Stereo> vibrato_effect_stereo;
  Slots<KV_Vibrato_Delay_Effect_Mono> vibrato_effect_mono;
  Slots<KV_Allpass_Vibrator_Effect_Stereo> allpass_vibrator_effect_stereo;
  Slots<KV_Allpass_Vibrator_Effect_Mono> allpass_vibrator_effect_mono;
  Slots<KV_Harmonic_Generator_Effect_Stereo> harmonic_generator_effect_stereo;
  Slots<KV_Harmonic_Generator_Effect_Mono> harmonic_generator_effect_mono;
  Slots<KV_Ring_Modulator_Effect_Stereo> ring_modulator_effect_stereo;
  Slots<KV_Ring_Modulator_Effect_Mono> ring_modulator_effect_mono;
};
