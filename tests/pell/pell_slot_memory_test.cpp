// Which of Pell's stores are made resident ahead of rendering: at Initialize
// and Reset, and when asked after a slot's type was set, exactly the lines and
// grain buffers of the effects the slots' types select, for the channels they
// run; nothing for pass-through slots.

#include <gtest/gtest.h>

#include <cstddef>

#include "mapped_store_memory.h"
#include "pell_engine_rig.h"

namespace {

constexpr double kRate = 48000.0;
using Pages = Mapped_Store_Memory;

// A fractional line of `positions`: samples and differences, stored twice, per channel.
std::size_t line_bytes(std::size_t positions, unsigned channels) { return Pages::pages_of(4 * channels * positions); }

// What the effect of `type` with `channels` stores, at 48 kHz: lines of 5 s,
// 1 s and 0.6 s at twice the rate (ceilf(96000 x 0.6f), 0.6f lying a little
// above 0.6); four grain buffers of 2N floats per channel.
std::size_t store_bytes(KV_Pell_Effect_Type type, unsigned channels, unsigned grain_length) {
  switch (type) {
    case kPellEffect_ReverbDelay:
      return line_bytes(240000, channels);
    case kPellEffect_Vibrato:
      return line_bytes(48000, channels);
    case kPellEffect_HarmonicGenerator:
      return line_bytes(57601, channels);
    case kPellEffect_Suboctave:
      return 4 * channels * Pages::pages_of(2 * std::size_t(grain_length));
    default:
      return 0;
  }
}

class PellSlotMemory : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!system_populates_pages()) GTEST_SKIP() << "this kernel maps pages on first touch only";
  }
};

TEST_F(PellSlotMemory, InitializeMakesResidentWhatTheSlotsInUseWillWrite) {
  constexpr KV_Pell_Effect_Type kPassOnly[8] = {};
  constexpr KV_Pell_Effect_Type kReverbInTwo[8] = {kPellEffect_None, kPellEffect_ReverbDelay};
  constexpr KV_Pell_Effect_Type kEveryType[8] = {kPellEffect_Vibrato, kPellEffect_None, kPellEffect_RingMod,
                                                 kPellEffect_Suboctave, kPellEffect_HarmonicGenerator};
  struct Case {
    const char* what;
    const KV_Pell_Effect_Type (&types)[8];
    uint32_t channels;
    bool split;
  };
  const Case cases[] = {
      {"pass-through slots only", kPassOnly, 2, true},
      {"a reverb delay in stereo", kReverbInTwo, 2, false},
      {"a reverb delay in stereo split", kReverbInTwo, 2, true},
      {"a reverb delay in mono", kReverbInTwo, 1, false},
      {"every type in stereo", kEveryType, 2, false},
      {"every type in mono", kEveryType, 1, true},
  };
  for (const Case& c : cases) {
    Mapped_Store_Memory mapped;
    Pell_Engine_Rig pell{kRate};
    for (unsigned k = 0; k < 8; ++k) pell.host.set_slot(k, kPellSlot_Type, float(c.types[k]));
    pell.host.values[kParam_StereoSplit] = c.split ? 1.0f : 0.0f;
    ASSERT_TRUE(pell.initialize(c.channels));

    // Mono output and the split run the mono effects, stereo output the stereo ones.
    const bool mono = c.channels == 1 || c.split, stereo = c.channels == 2;
    const unsigned grain_length = pell.effects.sub_octave_stereo()[0]->get_grain_length();
    std::size_t expected = 0;
    for (KV_Pell_Effect_Type type : c.types)
      expected += (mono ? store_bytes(type, 1, grain_length) : 0) + (stereo ? store_bytes(type, 2, grain_length) : 0);
    EXPECT_EQ(Pages::resident_bytes(), expected) << c.what;
  }
}

TEST_F(PellSlotMemory, ATypeSetLaterIsMadeResidentWhenAskedAndStaysSoThroughAReset) {
  Mapped_Store_Memory mapped;
  Pell_Engine_Rig pell{kRate};
  ASSERT_TRUE(pell.initialize(2));
  EXPECT_EQ(Pages::resident_bytes(), 0u);

  const unsigned type_8 = kPellSlots.id(7, kPellSlot_Type);
  EXPECT_TRUE(pell.stage.residency_depends_on(type_8));
  pell.host.values[type_8] = float(kPellEffect_HarmonicGenerator);
  pell.engine.make_slots_resident();
  EXPECT_EQ(Pages::resident_bytes(), store_bytes(kPellEffect_HarmonicGenerator, 2, 0));

  EXPECT_TRUE(pell.stage.residency_depends_on(kParam_StereoSplit));
  pell.host.values[kParam_StereoSplit] = 1.0f;
  pell.engine.make_slots_resident();
  const std::size_t both =
      store_bytes(kPellEffect_HarmonicGenerator, 2, 0) + store_bytes(kPellEffect_HarmonicGenerator, 1, 0);
  EXPECT_EQ(Pages::resident_bytes(), both);

  ASSERT_TRUE(pell.engine.reset(kRate, 512, 2));
  EXPECT_EQ(Pages::resident_bytes(), both);
  EXPECT_FALSE(pell.stage.residency_depends_on(kPellSlots.id(7, kPellSlot_Delay)));
}

}  // namespace
