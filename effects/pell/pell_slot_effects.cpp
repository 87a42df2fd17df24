/*
 * Creates and configures the effects of Pell's slots and decides which pair each slot runs.
 * create_effects must come first, because the later steps work on the objects it makes. At each
 * control update configure_effect_slots pushes parameters into the effects and writes pointers to
 * the selected pair into the routing, through which the slot stage renders. on_selected_pair holds
 * the one mapping from type to pair, so that routing and make_resident always agree on the effects
 * a slot uses.
 */
#include "pell_slot_effects.h"

#include <cmath>

#include "slot_effect_arrays.h"

namespace {

template <class Effects>
void set_up_harmonic_generators(Effects& effects) {
  for (auto& e : effects) {
    e->set_output_gain(kPellHarmonicGain);
    e->set_window(kPellHarmonicWindow);
  }
}

// Calls set(effect) on the mono effect of a pair, then on the stereo one.
template <class Mono, class Stereo, class Set>
void on_pair(Mono& mono, Stereo& stereo, Set set) {
  set(*mono);
  set(*stereo);
}

float slot_value(const KV_Parameter_Snapshot& parameters, unsigned slot, KV_Pell_Slot_Field field) {
  // With seven fields per slot starting at ID 5, field f of slot k is parameter 5 + 7k + f: the
  // type (field 0) of slot 2, counted from 0, is parameter 19.
  return parameters[kPellSlots.id(slot, field)];
}

// Negative types wrap to large values, which select the pass pair, as every type above 5 does.
unsigned slot_type(const KV_Parameter_Snapshot& parameters, unsigned slot) {
  // The snapshot does not clamp indexed values, so a number outside the choices can arrive here.
  // In the default rounding mode lrintf sends ties to the even neighbour: 2.5 gives 2, 3.5 gives
  // 4.
  return static_cast<unsigned>(lrintf(slot_value(parameters, slot, kPellSlot_Type)));
}

// The effects that keep memory the system maps on first touch can make it
// resident; the others have none.
template <class Effect>
void make_resident_if_mapped(Effect& effect) {
  // The test is made at compile time for each effect class, so a class without make_resident needs
  // no empty stub.
  if constexpr (requires { effect.make_resident(); }) effect.make_resident();
}

// Milliseconds to seconds, the product in double.
float seconds(float milliseconds) { return static_cast<float>(static_cast<double>(milliseconds) * 0.001); }

// The all-pass coefficient: Quality, but never below 0.001 (compared in double),
// so that the default 0 and every negative Quality give a faint all-pass.
float coefficient(float quality) {
  constexpr float kSmallest = 0.001f;
  // 0.001f widened to double lies slightly above 0.001, so a Quality of exactly 0.001f passes
  // unchanged.
  return static_cast<double>(quality) >= 0.001 ? quality : kSmallest;
}

}  // namespace

void KV_Pell_Slot_Effects::create_effects(float sample_period) {
  create_all(sub_octave_effect_stereo, sample_period);
  create_all(sub_octave_effect_mono, sample_period);
  create_all(allpass_vibrator_effect_stereo, sample_period);
  create_all(allpass_vibrator_effect_mono, sample_period);
  create_all(vibrato_effect_stereo, sample_period);
  create_all(vibrato_effect_mono, sample_period);
  create_all(harmonic_generator_effect_stereo, sample_period);
  create_all(harmonic_generator_effect_mono, sample_period);
  // Must follow the create_all calls for both generator arrays, since it dereferences every
  // element. Gain and window are handed over only here; reset_effects passes nothing but the
  // period.
  set_up_harmonic_generators(harmonic_generator_effect_stereo);
  set_up_harmonic_generators(harmonic_generator_effect_mono);
  create_all(ring_modulator_effect_stereo, sample_period);
  create_all(ring_modulator_effect_mono, sample_period);
}

void KV_Pell_Slot_Effects::reset_effects(float sample_period) {
  set_period_all(sub_octave_effect_stereo, sample_period);
  set_period_all(sub_octave_effect_mono, sample_period);
  set_period_all(allpass_vibrator_effect_stereo, sample_period);
  set_period_all(allpass_vibrator_effect_mono, sample_period);
  set_period_all(vibrato_effect_stereo, sample_period);
  set_period_all(vibrato_effect_mono, sample_period);
  set_period_all(harmonic_generator_effect_stereo, sample_period);
  set_period_all(harmonic_generator_effect_mono, sample_period);
  set_period_all(ring_modulator_effect_stereo, sample_period);
  set_period_all(ring_modulator_effect_mono, sample_period);
}

template <class Use>
bool KV_Pell_Slot_Effects::on_selected_pair(unsigned k, unsigned type, Use use) {
  // The callback receives the owning unique_ptrs, not the effects, so a caller can either take the
  // raw pointer or dereference it. A new effect type needs its case here to be both routed and
  // made resident.
  switch (type) {
    case kPellEffect_Vibrato:
      use(vibrato_effect_mono[k], vibrato_effect_stereo[k]);
      return true;
    case kPellEffect_ReverbDelay:
      use(allpass_vibrator_effect_mono[k], allpass_vibrator_effect_stereo[k]);
      return true;
    case kPellEffect_RingMod:
      use(ring_modulator_effect_mono[k], ring_modulator_effect_stereo[k]);
      return true;
    case kPellEffect_Suboctave:
      use(sub_octave_effect_mono[k], sub_octave_effect_stereo[k]);
      return true;
    case kPellEffect_HarmonicGenerator:
      use(harmonic_generator_effect_mono[k], harmonic_generator_effect_stereo[k]);
      return true;
    default:
      return false;
  }
}

void KV_Pell_Slot_Effects::configure_effect_slots(const KV_Parameter_Snapshot& parameters, const KV_Slot_Context&,
                                                  KV_Slot_Routing& routing) {
  // Because the unselected pairs are kept up to date too, a type change only has to switch
  // pointers: the newly chosen pair already holds the slot's current settings. The sub-octave pair
  // takes no parameter here.
  for (unsigned k = 0; k < kSequenceCount; ++k) {
    auto& vibrato_m = vibrato_effect_mono[k];
    auto& vibrato_s = vibrato_effect_stereo[k];
    auto& allpass_m = allpass_vibrator_effect_mono[k];
    auto& allpass_s = allpass_vibrator_effect_stereo[k];

    const float rate = slot_value(parameters, k, kPellSlot_Rate);
    on_pair(vibrato_m, vibrato_s, [rate](auto& e) { e.set_rate(rate); });
    on_pair(allpass_m, allpass_s, [rate](auto& e) { e.set_rate(rate); });
    // The same Rate value serves as the ring modulator's frequency, without any scaling.
    on_pair(ring_modulator_effect_mono[k], ring_modulator_effect_stereo[k], [rate](auto& e) { e.set_frequency(rate); });

    const float phase = slot_value(parameters, k, kPellSlot_Phase);
    on_pair(vibrato_m, vibrato_s, [phase](auto& e) { e.set_phase(phase); });
    on_pair(allpass_m, allpass_s, [phase](auto& e) { e.set_phase(phase); });

    // Depth and Delay are declared in milliseconds but handed over in seconds: a Delay of 120
    // becomes 0.12.
    const float depth = seconds(slot_value(parameters, k, kPellSlot_Depth));
    on_pair(vibrato_m, vibrato_s, [depth](auto& e) { e.set_depth(depth); });
    on_pair(allpass_m, allpass_s, [depth](auto& e) { e.set_depth(depth); });

    const float delay = seconds(slot_value(parameters, k, kPellSlot_Delay));
    on_pair(vibrato_m, vibrato_s, [delay](auto& e) { e.set_delay(delay); });
    on_pair(allpass_m, allpass_s, [delay](auto& e) { e.set_delay(delay); });

    const float g = coefficient(slot_value(parameters, k, kPellSlot_Quality));
    on_pair(allpass_m, allpass_s, [g](auto& e) { e.set_coefficient(g); });

    // The stereo generator first.
    const float tone_factor = slot_value(parameters, k, kPellSlot_ToneFactor);
    harmonic_generator_effect_stereo[k]->set_tone_factor(tone_factor);
    harmonic_generator_effect_mono[k]->set_tone_factor(tone_factor);

    const bool routed = on_selected_pair(k, slot_type(parameters, k), [&routing, k](auto& mono, auto& stereo) {
      // The routing only borrows these pointers; the arrays keep ownership, so an effect must not
      // be replaced while a slot is still routed to it.
      routing.mono[k] = mono.get();
      routing.stereo[k] = stereo.get();
    });
    // Without this fallback, a slot whose type has just left the known range would keep running
    // the pair routed at an earlier update.
    if (!routed) routing.route_to_pass(k);
  }
}

void KV_Pell_Slot_Effects::make_resident(const KV_Parameter_Snapshot& parameters, uint32_t output_channels) {
  const bool runs_stereo = output_channels != 1;
  // One output channel needs the mono effects alone. With two channels, a split of 0 needs only
  // the stereo effects, while a split of 1 prepares both sets.
  const bool runs_mono = !runs_stereo || parameters[kParam_StereoSplit] > 0.0f;
  for (unsigned k = 0; k < kSequenceCount; ++k)
    on_selected_pair(k, slot_type(parameters, k), [runs_mono, runs_stereo](auto& mono, auto& stereo) {
      if (runs_mono) make_resident_if_mapped(*mono);
      if (runs_stereo) make_resident_if_mapped(*stereo);
    });
}

bool KV_Pell_Slot_Effects::residency_depends_on(unsigned id) const {
  // The range check has to come first, because field_of alone also matches IDs beyond the slots:
  // for 61, the first sequence type, (61 - 5) % 7 is 0, the same as an effect type.
  return id == kParam_StereoSplit || (kPellSlots.contains(id) && kPellSlots.field_of(id) == kPellSlot_Type);
}
