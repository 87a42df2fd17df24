/*
 * Checks the formant effect, which keeps eight ladders tuned alike and runs the selected one. A
 * vowel index picks a table row of three formant frequencies, and these go to the whole bank, as
 * do resonance and drive; the helpers therefore inspect all eight ladders after a change. The
 * order of the bank differs from the order of the type indices, so tests address ladders by
 * position and types by index. The output is compared with that of a lone ladder given the same
 * settings.
 */
#include "filterbank/formant_effect.h"

#include <gtest/gtest.h>

#include <limits>
#include <typeinfo>
#include <vector>

#include "../dsp_core/signal_helpers.h"
#include "effect_helpers.h"

namespace {

constexpr float kT = 1.0f / 44100.0f;

// F1, F2, F3 of "EE", "OO", "I", "U", "ER", "UH", "E", "OW", "AE", "A".
constexpr float kVowels[10][3] = {{260, 3500, 3800}, {300, 870, 2240},  {390, 1990, 2550}, {440, 1020, 2240},
                                  {490, 1350, 1690}, {520, 1190, 2390}, {530, 1840, 2480}, {570, 840, 2410},
                                  {660, 1720, 2410}, {730, 1090, 2440}};

void expect_tuned_to(const KV_Formant_Effect_Mono& e, unsigned vowel) {
  for (unsigned p = 0; p < 8; ++p) {
    const auto& c = e.get_ladder(p)->coefficients();
    for (unsigned k = 0; k < 3; ++k) {
      EXPECT_EQ(c.formant[k], kVowels[vowel][k]) << "ladder " << p << " band " << k;
      // Holds only while the coefficients come from the linear mapping of the setters; a period
      // change alone puts them on the sine mapping. At 44.1 kHz the highest entry, 3800 Hz, gives
      // about 0.2707.
      EXPECT_EQ(c.coefficient[k], kVowels[vowel][k] * c.linear_scale);
    }
  }
}

void expect_clipper(const KV_Formant_Effect_Mono& e, float shape, float knee, float gain) {
  for (unsigned p = 0; p < 8; ++p) {
    const auto& clipper = e.get_ladder(p)->coefficients().clipper;
    EXPECT_FLOAT_EQ(clipper.shape(), shape) << "ladder " << p;
    EXPECT_FLOAT_EQ(clipper.knee(), knee) << "ladder " << p;
    EXPECT_EQ(clipper.gain(), gain) << "ladder " << p;
  }
}

TEST(FormantEffect, AfterConstructionEveryLadderIsTunedToEEWithItsOwnClipper) {
  KV_Formant_Effect_Mono e(kT);
  EXPECT_EQ(e.get_oversampling_factor(), 1.0f);
  EXPECT_EQ(e.get_current_ladder(), e.get_ladder(4));
  const auto& ladder_4 = *e.get_ladder(4);
  EXPECT_EQ(typeid(ladder_4), typeid(KV_One_Stage_Nonlinear_LPFormant_Ladder_Effect_Mono));
  const auto& ladder_3 = *e.get_ladder(3);
  EXPECT_EQ(typeid(ladder_3), typeid(KV_Four_Stage_Nonlinear_Formant_Ladder_Effect_Mono));
  EXPECT_EQ(e.get_vowel_index(), 0u);
  EXPECT_EQ(e.get_resonance(), 0.5f);
  EXPECT_EQ(e.get_drive_map().get_drive(), 0.3333f);
  expect_tuned_to(e, 0);
  // The effect already reports drive 0.3333, but the clippers still have shape 0.5 instead of the
  // mapped 0.5555: construction stores the drive without applying it.
  expect_clipper(e, 0.5f, 1.0f, 1.0f);
  for (unsigned p = 0; p < 8; ++p) EXPECT_EQ(e.get_ladder(p)->coefficients().resonance, 0.5f);
}

TEST(FormantEffect, SetVowelTunesAllEightLaddersToTheTableRowAndClampsTheIndex) {
  KV_Formant_Effect_Mono e(kT);
  for (unsigned v = 0; v < 10; ++v) {
    SCOPED_TRACE(v);
    e.set_vowel(v);
    EXPECT_EQ(e.get_vowel_index(), v);
    expect_tuned_to(e, v);
  }
  e.set_vowel(12);
  EXPECT_EQ(e.get_vowel_index(), 9u);
  expect_tuned_to(e, 9);
  // The period change leaves 2 sin(x / 2) in place of x, for 2440 Hz about 0.15953 instead of
  // 0.15970. If set_vowel returned early on an unchanged index, the check below would fail.
  e.set_sample_period(1.0f / 48000.0f);
  e.set_vowel(9);
  expect_tuned_to(e, 9);  // the same row again: back on the linear mapping at the new period
}

TEST(FormantEffect, DriveIsStoredUnappliedAtFirstThenMappedToEveryLadder) {
  KV_Formant_Effect_Mono e(kT);
  // Equal to the stored drive, so the call changes nothing and the clippers stay as built.
  e.set_drive(0.3333f);
  expect_clipper(e, 0.5f, 1.0f, 1.0f);
  e.set_drive(0.333f);
  expect_clipper(e, 0.5553333f, 0.7003f, 0.6666667f);
  e.set_drive(5.0f);
  expect_clipper(e, 1.0f, 0.1f, 0.6666667f);
  // The same value as in the first call, but the stored drive is now 1.0, so this time it is
  // mapped and applied.
  e.set_drive(0.3333f);
  expect_clipper(e, 0.5555333f, 0.70003f, 0.6666667f);
  for (float low : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()}) {
    // Each value needs a fresh effect: all three clamp to 0.0001, so on a shared one the second
    // and third would count as unchanged and prove nothing.
    KV_Formant_Effect_Mono f(kT);
    f.set_drive(low);
    EXPECT_EQ(f.get_drive_map().get_drive(), 0.0001f);
    expect_clipper(f, 0.3334f, 0.99991f, 0.6666667f);
  }
}

TEST(FormantEffect, ResonanceReachesEveryLadderAndANaNIsIgnored) {
  KV_Formant_Effect_Mono e(kT);
  e.set_resonance(0.9f);
  // A NaN resonance leaves the old value standing, whereas a NaN drive becomes 0.0001.
  e.set_resonance(std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(e.get_resonance(), 0.9f);
  for (unsigned p = 0; p < 8; ++p) EXPECT_EQ(e.get_ladder(p)->coefficients().resonance, 0.9f);
}

TEST(FormantEffect, SelectTypePutsTheLowPassKindFirstAndMapsEverythingElseToItsOneStageLadder) {
  // Indices 0 to 3 map to index + 4, indices 4 to 7 to index - 4, and larger ones to position 4,
  // the ladder that is also current after construction.
  struct Case {
    unsigned index, position;
  } cases[] = {{0, 4}, {1, 5}, {2, 6}, {3, 7}, {4, 0}, {5, 1}, {6, 2}, {7, 3}, {8, 4}, {4294967295u, 4}};
  KV_Formant_Effect_Mono e(kT);
  for (const auto& k : cases) {
    e.select_type(k.index);
    EXPECT_EQ(e.get_current_ladder(), e.get_ladder(k.position)) << k.index;
  }
}

// The output is exactly half a lone ladder's with the same settings, and a
// ladder selected away and back continues from its own state.
TEST(FormantEffect, OutputIsHalfTheSelectedLaddersAndLaddersKeepTheirStateAcrossSelection) {
  KV_Formant_Effect_Mono e(kT);
  e.set_vowel(3);
  e.set_resonance(0.8f);
  e.set_drive(0.7f);
  // Index 6 is position 2, the three-stage formant ladder; vowel 3 is the row 440, 1020, 2240 set
  // on the lone ladder below.
  e.select_type(6);
  KV_Three_Stage_Nonlinear_Formant_Ladder_Effect_Mono lone(kT);
  lone.set_formant_1(440.0f);
  lone.set_formant_2(1020.0f);
  lone.set_formant_3(2240.0f);
  lone.set_resonance(0.8f);
  lone.set_saturation(e.get_drive_map().shape(), e.get_drive_map().knee(), e.get_drive_map().gain());
  const auto x = kv_test::noise(256);
  for (unsigned segment = 0; segment < 3; ++segment) {
    auto y = x, expected = x;
    // The middle segment goes sample by sample, so both processing paths must apply the factor and
    // share one state.
    if (segment == 1) {
      for (unsigned i = 0; i < 256; ++i) e.process_sample(&y[i]);
    } else {
      e.process_block(y.data(), 256);
    }
    lone.process_block(expected.data(), 256);
    // Multiplying by 0.5 only lowers the binary exponent, so for normal floats no rounding enters
    // and the exact comparison can hold.
    for (auto& v : expected) v *= 0.5f;
    EXPECT_EQ(y, expected) << "segment " << segment;
    e.select_type(1);
    y = x;
    e.process_block(y.data(), 256);
    e.select_type(6);
  }
}

TEST(FormantEffect, SetSamplePeriodClearsEveryLadder) {
  KV_Formant_Effect_Mono e(kT);
  kv_test::expect_same_period_clears_every_type(e, kT, 8);
}

TEST(FormantEffect, StereoFedTheSameSignalOnBothChannelsEqualsMono) {
  KV_Formant_Effect_Mono mono(kT);
  KV_Formant_Effect_Stereo stereo(kT);
  const auto x = kv_test::noise(500);
  for (unsigned type : {0u, 3u, 7u}) {
    // Gives rows 2, 5 and 9; 9 is the last row, so no index here depends on clamping.
    mono.set_vowel(type + 2);
    stereo.set_vowel(type + 2);
    mono.set_drive(0.9f);
    stereo.set_drive(0.9f);
    mono.select_type(type);
    stereo.select_type(type);
    auto m = x, l = x, r = x;
    mono.process_block(m.data(), 500);
    stereo.process_block(l.data(), r.data(), 500);
    EXPECT_EQ(l, m) << type;
    EXPECT_EQ(r, m) << type;
  }
}

}  // namespace
