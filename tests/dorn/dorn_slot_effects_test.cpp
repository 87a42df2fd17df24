#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "../dsp_core/signal_helpers.h"
#include "dorn_slot_effects.h"
#include "engine_fixture.h"

namespace {

constexpr float kRate = 44100.0f;
constexpr KV_Slot_Context kContext{120.0, kRate, 1.0f / kRate};

unsigned slot_id(unsigned slot, unsigned field) { return kDornSlots.id(slot, field); }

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
    effects.configure_effect_slots(host.snapshot(), kContext, routing);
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
  effects.configure_effect_slots(host.snapshot(), kContext, routing);

  EXPECT_EQ(effects.formant_mono(2)->get_vowel_index(), 9u);
  EXPECT_EQ(effects.formant_stereo(2)->get_vowel_index(), 9u);
  EXPECT_EQ(effects.formant_mono(2)->get_resonance(), 0.25f);
  EXPECT_EQ(effects.filter_mono(2)->get_resonance(), 0.5f) << "the unselected pair keeps its values";
  EXPECT_EQ(effects.filter_mono(5)->get_cutoff(), 1234.0f);
  EXPECT_EQ(effects.filter_stereo(5)->get_cutoff(), 1234.0f);
  EXPECT_EQ(effects.filter_stereo(5)->get_resonance(), 0.75f);

  set_slot(2, 5, 0, -1);
  effects.configure_effect_slots(host.snapshot(), kContext, routing);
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
  Dorn_Engine engine{kDornLayout, host, stage, kRate, 512};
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

// A slot type at the settings that strain it most.
struct Hard_Setting {
  KV_Dorn_Effect_Type type;
  float stages, frequency, resonance, drive, formant;
};

// The ladders of one and of four stages (Stages 0 and 3) at the cutoff whose
// coefficient 2 sin(pi F / (2 rate)) is most negative at 1 kHz (3000 Hz) and at
// the top of the range, undamped and most damped, with the steepest clipper,
// plus the reported four-stage low-pass at 2200 Hz; the formant ladders of one
// and of four stages undamped at every vowel.
std::vector<Hard_Setting> hardest_settings() {
  std::vector<Hard_Setting> settings{{kDornEffect_LowPass, 3, 2200.0f, 0.5f, 0.333f, 0}};
  for (auto type : {kDornEffect_LowPass, kDornEffect_BandPass, kDornEffect_HighPass})
    for (float stages : {0.0f, 3.0f})
      for (float frequency : {3000.0f, 16000.0f})
        for (float resonance : {0.0f, 1.0f}) settings.push_back({type, stages, frequency, resonance, 1.0f, 0});
  for (auto type : {kDornEffect_FormantLowPass, kDornEffect_FormantBandPass})
    for (float stages : {0.0f, 3.0f})
      for (unsigned vowel = 0; vowel < 10; ++vowel) settings.push_back({type, stages, 0.0f, 1.0f, 1.0f, float(vowel)});
  return settings;
}

// Where x[i] breaks "finite and below 1e4", outside the samples `skip` names.
template <class Skip>
long first_wild_sample(const std::vector<float>& x, Skip skip) {
  for (size_t i = 0; i < x.size(); ++i)
    if (!skip(i) && !(std::fabs(x[i]) < 1e4f)) return long(i);
  return -1;
}

// Every sample rate from the platform's lowest up, white noise on the left
// with a burst of NaN and infinities and a full-scale square wave on the
// right, both within +-1. The slots take the burst as silence; only the dry
// path may carry it, at the burst's own samples.
TEST(DornSlotRender, EverySlotTypeStaysFiniteAndBoundedAtEveryRate) {
  constexpr unsigned frames = 512, blocks = 16, n = frames * blocks;
  constexpr size_t burst_from = 1000, burst_to = 1064;
  constexpr std::uint32_t seed = 8392829u;
  SCOPED_TRACE(::testing::Message() << "noise seed " << seed);
  std::vector<float> left = kv_test::noise(n, seed), right(n);
  for (size_t i = 0; i < n; ++i) right[i] = (i / 8) % 2 == 0 ? 1.0f : -1.0f;
  for (size_t i = burst_from; i < burst_to; ++i) left[i] = std::numeric_limits<float>::quiet_NaN();
  left[burst_from + 7] = std::numeric_limits<float>::infinity();
  left[burst_from + 9] = -std::numeric_limits<float>::infinity();
  const auto in_burst = [&](size_t i) { return i >= burst_from && i < burst_to; };
  const auto nowhere = [](size_t) { return false; };

  for (double rate : {1000.0, 8000.0, 11025.0, 16000.0, 44100.0, 192000.0}) {
    Fake_Host host;
    KV_Effect_Slot_Stage stage{std::make_unique<KV_Dorn_Slot_Effects>()};
    Dorn_Engine engine{kDornLayout, host, stage, rate, frames};
    host.parameters[53] = 1.0f;  // Sequence 1 Level: slot 1 alone reaches the mix
    ASSERT_TRUE(engine.initialize(rate, frames, 2));
    for (const Hard_Setting& s : hardest_settings()) {
      host.parameters[slot_id(0, 0)] = float(s.type);
      host.parameters[slot_id(0, 1)] = s.frequency;
      host.parameters[slot_id(0, 2)] = s.resonance;
      host.parameters[slot_id(0, 3)] = s.drive;
      host.parameters[slot_id(0, 4)] = s.stages;
      host.parameters[slot_id(0, 5)] = s.formant;
      ASSERT_TRUE(engine.reset(rate, frames, 2));
      std::vector<float> out_left(n), out_right(n);
      for (unsigned b = 0; b < blocks; ++b)
        engine.render_stereo(&left[b * frames], &right[b * frames], &out_left[b * frames], &out_right[b * frames],
                             frames);
      SCOPED_TRACE(::testing::Message() << rate << " Hz, type " << s.type << ", stages " << s.stages << ", "
                                        << s.frequency << " Hz, resonance " << s.resonance << ", drive " << s.drive
                                        << ", formant " << s.formant);
      EXPECT_EQ(first_wild_sample(out_left, in_burst), -1) << "noise";
      EXPECT_EQ(first_wild_sample(out_right, nowhere), -1) << "square wave";
    }
  }
}

}  // namespace
