#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "dorn_slot_effects.h"
#include "engine_fixture.h"

namespace {

constexpr float kRate = 44100.0f;
constexpr KV_Slot_Context kContext{120.0, kRate, 1.0f / kRate};

unsigned slot_id(unsigned slot, unsigned field) {
  return kDornSlotParameterBase + kDornSlotParameterCount * slot + field;
}

class DornSlotEffects : public ::testing::Test {
 protected:
  void SetUp() override { effects.create_effects(1.0f / kRate); }

  void set_slot(unsigned slot, float type, float stages, float formant = 0.0f) {
    host.parameters[slot_id(slot, 0)] = type;
    host.parameters[slot_id(slot, 4)] = stages;
    host.parameters[slot_id(slot, 5)] = formant;
  }

  Fake_Host host;
  KV_Dorn_Slot_Effects effects;
  KV_Pass_Effect_Mono pass_mono{1.0f / kRate};
  KV_Pass_Effect_Stereo pass_stereo{1.0f / kRate};
  KV_Slot_Routing routing{{}, {}, &pass_mono, &pass_stereo};
};

// Which object a slot runs and which ladder it selected, for each Type and Stages.
// The formant effect keeps its band-pass ladders at positions 0 to 3 and its
// low-pass ones at 4 to 7.
struct Selection {
  float type, stages;
  enum { kPass, kFilter, kFormant } pair;
  unsigned ladder;
};

TEST_F(DornSlotEffects, TypeAndStagesSelectThePairAndTheLadder) {
  const Selection cases[] = {
      {1, 0, Selection::kFilter, 0},  {1, 3, Selection::kFilter, 3},     {2, 3, Selection::kFilter, 7},
      {3, 1, Selection::kFilter, 9},  {3, 2.5f, Selection::kFilter, 10}, {1, -1, Selection::kFilter, 0},
      {1, 4, Selection::kFilter, 0},  {4, 0, Selection::kFormant, 4},    {5.4f, 2, Selection::kFormant, 2},
      {5.6f, 2, Selection::kPass, 0}, {0, 3, Selection::kPass, 0},       {-1, 0, Selection::kPass, 0},
  };
  for (const Selection& c : cases) {
    set_slot(0, c.type, c.stages);
    effects.configure_effect_slots(host, kContext, routing);
    SCOPED_TRACE(::testing::Message() << "type " << c.type << " stages " << c.stages);
    switch (c.pair) {
      case Selection::kPass:
        EXPECT_EQ(routing.mono[0], &pass_mono);
        EXPECT_EQ(routing.stereo[0], &pass_stereo);
        break;
      case Selection::kFilter:
        ASSERT_EQ(routing.mono[0], effects.filter_mono(0));
        ASSERT_EQ(routing.stereo[0], effects.filter_stereo(0));
        EXPECT_EQ(effects.filter_mono(0)->get_current_ladder(), effects.filter_mono(0)->get_ladder(c.ladder));
        EXPECT_EQ(effects.filter_stereo(0)->get_current_ladder(), effects.filter_stereo(0)->get_ladder(c.ladder));
        break;
      case Selection::kFormant:
        ASSERT_EQ(routing.mono[0], effects.formant_mono(0));
        ASSERT_EQ(routing.stereo[0], effects.formant_stereo(0));
        EXPECT_EQ(effects.formant_mono(0)->get_current_ladder(), effects.formant_mono(0)->get_ladder(c.ladder));
        EXPECT_EQ(effects.formant_stereo(0)->get_current_ladder(), effects.formant_stereo(0)->get_ladder(c.ladder));
        break;
    }
  }
}

TEST_F(DornSlotEffects, SlotParametersReachOnlyTheSelectedPair) {
  set_slot(2, 4, 0, 9);
  host.parameters[slot_id(2, 2)] = 0.25f;
  set_slot(5, 2, 1);
  host.parameters[slot_id(5, 1)] = 1234.0f;
  host.parameters[slot_id(5, 2)] = 0.75f;
  effects.configure_effect_slots(host, kContext, routing);

  EXPECT_EQ(effects.formant_mono(2)->get_vowel_index(), 9u);
  EXPECT_EQ(effects.formant_stereo(2)->get_vowel_index(), 9u);
  EXPECT_EQ(effects.formant_mono(2)->get_resonance(), 0.25f);
  EXPECT_EQ(effects.filter_mono(2)->get_resonance(), 0.5f) << "the unselected pair keeps its values";
  EXPECT_EQ(effects.filter_mono(5)->get_cutoff(), 1234.0f);
  EXPECT_EQ(effects.filter_stereo(5)->get_cutoff(), 1234.0f);
  EXPECT_EQ(effects.filter_stereo(5)->get_resonance(), 0.75f);

  set_slot(2, 5, 0, -1);
  effects.configure_effect_slots(host, kContext, routing);
  EXPECT_EQ(effects.formant_mono(2)->get_vowel_index(), 9u) << "a negative vowel selects the last row";
}

double rms(const std::vector<float>& x, size_t from) {
  double sum = 0.0;
  for (size_t i = from; i < x.size(); ++i) sum += double(x[i]) * x[i];
  return std::sqrt(sum / double(x.size() - from));
}

TEST(DornSlotRender, LowPassAt100HzRemovesA5kHzTone) {
  Fake_Host host;
  KV_Effect_Slot_Stage stage{std::make_unique<KV_Dorn_Slot_Effects>()};
  Dorn_Engine engine{kTestLayout, host, stage, kRate, 512};
  host.parameters[slot_id(0, 0)] = kDornEffect_LowPass;
  host.parameters[slot_id(0, 1)] = 100.0f;
  host.parameters[slot_id(0, 2)] = 0.0f;
  host.parameters[slot_id(0, 4)] = 3.0f;
  host.parameters[53] = 1.0f;  // Sequence 1 Level
  engine.initialize(kRate, 512, 1);

  const unsigned frames = 512, blocks = 40;
  std::vector<float> in(frames * blocks), out(frames * blocks);
  for (size_t i = 0; i < in.size(); ++i) in[i] = 0.5f * std::sin(2.0 * M_PI * 5000.0 * double(i) / kRate);
  for (unsigned b = 0; b < blocks; ++b) engine.render_mono(&in[b * frames], &out[b * frames], frames);

  const double in_level = rms(in, frames * 4), out_level = rms(out, frames * 4);
  EXPECT_LT(out_level, in_level * 1e-3) << "a four-stage low-pass at 100 Hz leaves nothing of 5 kHz";
  for (float v : out) ASSERT_TRUE(std::isfinite(v));
}

}  // namespace
