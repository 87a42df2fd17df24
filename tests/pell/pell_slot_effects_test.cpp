// Pell's control-rate configuration: which pair each Effect N Type selects,
// and what every pair of a slot receives whatever the type.

#include <gtest/gtest.h>

#include "pell_engine_rig.h"

namespace {

constexpr float kRate = 44100.0f;
constexpr KV_Slot_Context kContext{120.0, kRate, 1.0f / kRate};

// Drives the slot effects directly, without an engine. The routing holds plain pointers to the
// fixture's own pass effects, so a test can tell by address which pair a slot was given.
class PellSlotEffects : public ::testing::Test {
 protected:
  // The effects must exist before configure() or a test reaches into their arrays.
  void SetUp() override { effects.create_effects(1.0f / kRate); }
  // Takes a new snapshot of the host's values on each call, so a set_slot has no effect on the
  // routing or the effects until this runs again.
  void configure() { effects.configure_effect_slots(host.snapshot(), kContext, routing); }

  Pell_Host host;
  KV_Pell_Slot_Effects effects;
  KV_Pass_Effect_Mono pass_mono{1.0f / kRate};
  KV_Pass_Effect_Stereo pass_stereo{1.0f / kRate};
  KV_Slot_Routing routing{{}, {}, &pass_mono, &pass_stereo};
};

TEST_F(PellSlotEffects, EveryHarmonicGeneratorStartsAtGainOneWithAQuarterSecondWindow) {
  // Read straight after create_effects, with no configure(), so these are the values set at
  // creation.
  for (unsigned k = 0; k < 8; ++k) {
    EXPECT_EQ(effects.harmonic_mono()[k]->get_output_gain(), 1.0f);
    EXPECT_EQ(effects.harmonic_stereo()[k]->get_output_gain(), 1.0f);
    EXPECT_EQ(effects.harmonic_mono()[k]->get_window(), 0.25f);
    EXPECT_EQ(effects.harmonic_stereo()[k]->get_window(), 0.25f);
  }
}

TEST_F(PellSlotEffects, TypeSelectsThePairAndAnythingElseThePassPair) {
  struct Case {
    float type;
    const KV_Effect_Mono* mono;
    const KV_Effect_Stereo* stereo;
  };
  const unsigned k = 4;
  // The type is rounded to the nearest whole number: 5.4 becomes 5 and selects the harmonic pair,
  // 5.6 becomes 6, which no pair has. The addresses are gathered once, so configure() must choose
  // among existing effects and not rebuild them.
  const Case cases[] = {
      {1, effects.vibrato_mono()[k].get(), effects.vibrato_stereo()[k].get()},
      {2, effects.allpass_mono()[k].get(), effects.allpass_stereo()[k].get()},
      {3, effects.ring_mono()[k].get(), effects.ring_stereo()[k].get()},
      {4, effects.sub_octave_mono()[k].get(), effects.sub_octave_stereo()[k].get()},
      {5, effects.harmonic_mono()[k].get(), effects.harmonic_stereo()[k].get()},
      {5.4f, effects.harmonic_mono()[k].get(), effects.harmonic_stereo()[k].get()},
      {0, &pass_mono, &pass_stereo},
      {5.6f, &pass_mono, &pass_stereo},
      {-1, &pass_mono, &pass_stereo},
  };
  for (const Case& c : cases) {
    host.set_slot(k, kPellSlot_Type, c.type);
    configure();
    EXPECT_EQ(routing.mono[k], c.mono) << "type " << c.type;
    EXPECT_EQ(routing.stereo[k], c.stereo) << "type " << c.type;
    EXPECT_EQ(routing.mono[k + 1], &pass_mono) << "the next slot keeps its default type";
  }
}

// Slot 3 runs the sub-octave pair, which takes no parameter; its other pairs
// are configured all the same, so that a switch finds them up to date.
TEST_F(PellSlotEffects, EveryPairOfASlotTakesItsParametersWhateverTheType) {
  // Slots are indexed from zero here, so 2 is slot 3.
  const unsigned k = 2;
  host.set_slot(k, kPellSlot_Type, kPellEffect_Suboctave);
  host.set_slot(k, kPellSlot_Rate, 440.0f);
  host.set_slot(k, kPellSlot_Phase, 0.25f);
  host.set_slot(k, kPellSlot_Depth, 20.0f);
  host.set_slot(k, kPellSlot_Delay, 750.0f);
  host.set_slot(k, kPellSlot_Quality, 0.5f);
  host.set_slot(k, kPellSlot_ToneFactor, 1.5f);
  configure();
  ASSERT_EQ(routing.mono[k], effects.sub_octave_mono()[k].get());
  // Generic because the mono and stereo effects are separate types with the same getters. Depth
  // and Delay are set in milliseconds and arrive in seconds: 20 becomes 0.02 and 750 becomes 0.75.
  auto check_delay_pair = [](const auto& e) {
    EXPECT_EQ(e.get_rate(), 440.0f);
    EXPECT_EQ(e.get_phase(), 0.25f);
    EXPECT_EQ(e.get_depth(), 0.02f);
    EXPECT_EQ(e.get_delay(), 0.75f);
  };
  check_delay_pair(*effects.vibrato_mono()[k]);
  check_delay_pair(*effects.vibrato_stereo()[k]);
  check_delay_pair(*effects.allpass_mono()[k]);
  check_delay_pair(*effects.allpass_stereo()[k]);
  EXPECT_EQ(effects.allpass_mono()[k]->get_coefficient(), 0.5f);
  EXPECT_EQ(effects.allpass_stereo()[k]->get_coefficient(), 0.5f);
  // The ring pair has no parameter of its own for this: its frequency is the slot's Rate.
  EXPECT_EQ(effects.ring_mono()[k]->get_frequency(), 440.0f);
  EXPECT_EQ(effects.ring_stereo()[k]->get_frequency(), 440.0f);
  EXPECT_EQ(effects.harmonic_mono()[k]->get_tone_factor(), 1.5f);
  EXPECT_EQ(effects.harmonic_stereo()[k]->get_tone_factor(), 1.5f);
  EXPECT_EQ(effects.vibrato_mono()[k + 1]->get_depth(), 0.0f) << "slot 4 keeps its own Depth";
}

TEST_F(PellSlotEffects, EffectTwoTakesAFiveSecondDelay) {
  // 5000 ms must arrive as 5 s, not cut to a shorter limit.
  host.set_slot(1, kPellSlot_Delay, 5000.0f);
  configure();
  EXPECT_EQ(effects.vibrato_mono()[1]->get_delay(), 5.0f);
  EXPECT_EQ(effects.allpass_stereo()[1]->get_delay(), 5.0f);
}

TEST_F(PellSlotEffects, QualityBelowAThousandthGivesTheCoefficientAThousandth) {
  // The floor works on the signed value: -0.7 gives 0.001, not 0.7. 0.0009 lies just under the
  // floor.
  for (float quality : {0.0f, -0.7f, -1.0f, 0.0009f}) {
    host.set_slot(3, kPellSlot_Quality, quality);
    configure();
    EXPECT_EQ(effects.allpass_mono()[3]->get_coefficient(), 0.001f) << quality;
    EXPECT_EQ(effects.allpass_stereo()[3]->get_coefficient(), 0.001f) << quality;
  }
  // The floor itself passes through unchanged.
  host.set_slot(3, kPellSlot_Quality, 0.001f);
  configure();
  EXPECT_EQ(effects.allpass_mono()[3]->get_coefficient(), 0.001f);
}

}  // namespace
