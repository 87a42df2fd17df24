// Pell's slot types through whole renders of the engine: the examples each
// type is known by, and finite, bounded output at every sample rate with the
// hardest settings a slot accepts.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "pell_engine_rig.h"
#include "signal_helpers.h"

namespace {

constexpr double kRate = 44100.0;

std::vector<float> impulse(size_t frames) {
  std::vector<float> x(frames, 0.0f);
  x[0] = 1.0f;
  return x;
}

std::vector<float> sine(double f, double fs, size_t frames, float amplitude = 0.5f) {
  std::vector<float> x(frames);
  for (size_t n = 0; n < frames; ++n)
    x[n] = amplitude * static_cast<float>(std::sin(2.0 * std::numbers::pi * f * double(n) / fs));
  return x;
}

// Slot 1 alone, as the only wet signal, in mono.
class PellSlotRender : public ::testing::Test {
 protected:
  Pell_Engine_Rig rig{kRate};
  void set(KV_Pell_Slot_Field field, float value) { rig.host.set_slot(0, field, value); }
};

// y = g v[n] + v[n - M], v[n] = x[n] - g v[n - M] with g 0.7 and M 441 samples.
TEST_F(PellSlotRender, ReverbDelayRingsAnImpulseAtItsDelay) {
  rig.solo(0, kPellEffect_ReverbDelay);
  set(kPellSlot_Quality, 0.7f);
  set(kPellSlot_Depth, 0.0f);
  set(kPellSlot_Delay, 10.0f);
  ASSERT_TRUE(rig.initialize(1));
  const auto y = rig.render_mono(impulse(1500));
  EXPECT_NEAR(y[0], 0.7f, 1e-6);
  EXPECT_NEAR(y[441], 0.51f, 1e-6);
  EXPECT_NEAR(y[882], -0.357f, 1e-6);
  EXPECT_NEAR(y[1323], 0.51 * 0.49, 1e-6);
  for (size_t n : {1u, 440u, 442u, 881u, 883u}) EXPECT_EQ(y[n], 0.0f) << n;
}

// Written before it is read: a delay of m samples hears the input m - 1 samples late.
TEST_F(PellSlotRender, VibratoWithoutDepthIsAFixedDelay) {
  struct Case {
    float delay_ms;
    size_t late;
  };
  for (const Case c : {Case{10.0f, 440}, Case{0.0f, 1}}) {
    Pell_Engine_Rig fresh{kRate};
    fresh.solo(0, kPellEffect_Vibrato);
    fresh.host.set_slot(0, kPellSlot_Rate, 3.0f);
    fresh.host.set_slot(0, kPellSlot_Delay, c.delay_ms);
    ASSERT_TRUE(fresh.initialize(1));
    const auto y = fresh.render_mono(impulse(1000));
    for (size_t n = 0; n < y.size(); ++n) ASSERT_EQ(y[n], n == c.late ? 1.0f : 0.0f) << c.delay_ms << " ms, " << n;
  }
}

// The zero inserted at twice the rate halves the steady product.
TEST_F(PellSlotRender, RingModulatorTurnsDirectCurrentIntoItsCarrier) {
  rig.solo(0, kPellEffect_RingMod);
  set(kPellSlot_Rate, 1000.0f);
  ASSERT_TRUE(rig.initialize(1));
  const auto y = rig.render_mono(std::vector<float>(4410 + 1000, 1.0f));
  const double carrier = kv_test::amplitude_at(y, 1000.0, kRate, 1000);
  EXPECT_NEAR(carrier, 0.5, 0.02);
  double residue = 0.0;  // what is left beside one sine of that amplitude
  for (size_t n = 1000; n < y.size(); ++n) residue = std::max(residue, std::fabs(double(y[n])) - carrier);
  EXPECT_LT(residue, 0.02);

  Pell_Engine_Rig still{kRate};
  still.solo(0, kPellEffect_RingMod);
  still.host.set_slot(0, kPellSlot_Rate, 0.0f);
  ASSERT_TRUE(still.initialize(1));
  for (float v : still.render_mono(std::vector<float>(2000, 1.0f))) ASSERT_EQ(v, 0.0f) << "a carrier of 0 Hz is silent";
}

TEST_F(PellSlotRender, HarmonicGeneratorAtToneFactorOneDoublesThePitch) {
  rig.solo(0, kPellEffect_HarmonicGenerator);
  set(kPellSlot_ToneFactor, 1.0f);
  ASSERT_TRUE(rig.initialize(1));
  const auto y = rig.render_mono(sine(440.0, kRate, 44100));
  const double doubled = kv_test::amplitude_at(y, 880.0, kRate, 11025);
  EXPECT_GT(doubled, 0.2) << "half the input amplitude: the inserted zero";
  EXPECT_GT(doubled, 4.0 * kv_test::amplitude_at(y, 440.0, kRate, 11025));
}

TEST_F(PellSlotRender, SubOctaveHalvesThePitch) {
  rig.solo(0, kPellEffect_Suboctave);
  ASSERT_TRUE(rig.initialize(1));
  const auto y = rig.render_mono(sine(880.0, kRate, 44100));
  const double halved = kv_test::amplitude_at(y, 440.0, kRate, 8820);
  EXPECT_GT(halved, 0.1);
  EXPECT_GT(halved, 4.0 * kv_test::amplitude_at(y, 880.0, kRate, 8820));
}

// A type change at the next control update picks the new pair, which was
// configured all along: the all-pass rings at once at its delay.
TEST_F(PellSlotRender, ATypeChangeTakesEffectAtTheNextControlUpdate) {
  rig.solo(0, kPellEffect_Vibrato);
  set(kPellSlot_Quality, 0.5f);
  set(kPellSlot_Delay, 1.0f);  // 44.1 samples
  ASSERT_TRUE(rig.initialize(1));
  const uint32_t control_period = rig.engine.control_period() + 1;  // render calls between updates
  rig.render_mono(std::vector<float>(512 * control_period, 0.0f));
  set(kPellSlot_Type, kPellEffect_ReverbDelay);
  const auto y = rig.render_mono(impulse(512));
  EXPECT_EQ(y[0], 0.5f) << "g x at once: the all-pass runs";
}

// A Reset clears only what the slots wrote since the last one: afterwards every
// type renders exactly as a fresh Pell does, whether its lines went round
// (6 s at 8 kHz fill even the 5 s line) or not.
TEST(PellSlotReset, AfterAResetEverySlotTypeRendersAsAFreshOne) {
  constexpr double kSlowRate = 8000.0;
  auto configure = [](Pell_Engine_Rig& rig) {
    const KV_Pell_Effect_Type types[8] = {kPellEffect_Vibrato,   kPellEffect_ReverbDelay,       kPellEffect_RingMod,
                                          kPellEffect_Suboctave, kPellEffect_HarmonicGenerator, kPellEffect_ReverbDelay,
                                          kPellEffect_Vibrato,   kPellEffect_HarmonicGenerator};
    for (unsigned k = 0; k < 8; ++k) {
      rig.host.set_slot(k, kPellSlot_Type, float(types[k]));
      rig.host.set_slot(k, kPellSlot_Rate, 2.0f);
      rig.host.set_slot(k, kPellSlot_Depth, 5.0f);
      rig.host.set_slot(k, kPellSlot_Delay, k == 1 ? 4900.0f : 30.0f);
      rig.host.set_slot(k, kPellSlot_Quality, 0.6f);
      rig.host.values[kPellSequenceTypeId + k] = float(kSequence_Level);
    }
  };
  const auto probe_left = kv_test::noise(3000, 21), probe_right = kv_test::noise(3000, 22);
  for (double seconds : {0.3, 6.0}) {
    Pell_Engine_Rig used{kSlowRate}, fresh{kSlowRate};
    configure(used);
    configure(fresh);
    ASSERT_TRUE(used.initialize(2));
    ASSERT_TRUE(fresh.initialize(2));
    auto left = kv_test::noise(size_t(seconds * kSlowRate), 5), right = kv_test::noise(left.size(), 6);
    used.render_stereo(left, right);
    ASSERT_TRUE(used.engine.reset(kSlowRate, 512, 2));

    auto used_left = probe_left, used_right = probe_right, fresh_left = probe_left, fresh_right = probe_right;
    used.render_stereo(used_left, used_right);
    fresh.render_stereo(fresh_left, fresh_right);
    EXPECT_EQ(used_left, fresh_left) << seconds << " s before the Reset";
    EXPECT_EQ(used_right, fresh_right) << seconds << " s before the Reset";
  }
}

// ---- finite, bounded output --------------------------------------------------

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

struct Hard_Setting {
  const char* name;
  KV_Pell_Effect_Type type;
  float rate, phase, depth, delay_ms, quality, tone_factor;
};

// Each slot type at the ends of its ranges; Effect 2 takes its Delay up to 5000 ms.
// 4 kHz is among the rates: below 5 kHz the sub-octave's 5000 Hz filter lies
// above the Nyquist frequency of its doubled rate.
const Hard_Setting kHardSettings[] = {
    {"vibrato", kPellEffect_Vibrato, 5000.0f, 1.0f, 20.0f, 5000.0f, 0.0f, 1.0f},
    {"vibrato_still", kPellEffect_Vibrato, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f},
    {"reverb_delay", kPellEffect_ReverbDelay, 5000.0f, 1.0f, 20.0f, 5000.0f, 1.0f, 1.0f},
    {"reverb_delay_shortest", kPellEffect_ReverbDelay, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f},
    {"reverb_delay_swept", kPellEffect_ReverbDelay, 0.05f, 0.5f, 20.0f, 0.0f, -1.0f, 1.0f},
    {"ring_mod", kPellEffect_RingMod, 5000.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f},
    {"suboctave", kPellEffect_Suboctave, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f},
    {"harmonic_up", kPellEffect_HarmonicGenerator, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 2.0f},
    {"harmonic_still", kPellEffect_HarmonicGenerator, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f},
    {"pass", kPellEffect_None, 5000.0f, 1.0f, 20.0f, 5000.0f, 1.0f, 2.0f},
};

struct Finite_Case {
  double sample_rate;
  Hard_Setting setting;
};

void PrintTo(const Finite_Case& c, std::ostream* out) { *out << c.setting.name << " at " << c.sample_rate << " Hz"; }

std::vector<Finite_Case> finite_cases() {
  std::vector<Finite_Case> cases;
  for (double fs : {1000.0, 4000.0, 8000.0, 11025.0, 16000.0, 44100.0, 192000.0})
    for (const Hard_Setting& s : kHardSettings) cases.push_back({fs, s});
  return cases;
}

class PellFiniteOutput : public ::testing::TestWithParam<Finite_Case> {};

// Every slot of the type, stereo and split stereo, in noise of full scale with
// a burst of NaN. The dry path carries a NaN input at its own instant; every
// other output sample is finite and bounded.
TEST_P(PellFiniteOutput, StaysFiniteAndBounded) {
  const auto& [fs, s] = GetParam();
  for (bool split : {false, true}) {
    Pell_Engine_Rig rig{fs, 256};
    rig.host.values[kParam_WetDryMix] = 0.5f;
    rig.host.values[kParam_StereoSplit] = split ? 1.0f : 0.0f;
    for (unsigned k = 0; k < 8; ++k) {
      rig.host.set_slot(k, kPellSlot_Type, float(s.type));
      rig.host.set_slot(k, kPellSlot_Rate, s.rate);
      rig.host.set_slot(k, kPellSlot_Phase, s.phase);
      rig.host.set_slot(k, kPellSlot_Depth, s.depth);
      rig.host.set_slot(k, kPellSlot_Delay, k == 1 ? s.delay_ms : std::min(s.delay_ms, 1000.0f));
      rig.host.set_slot(k, kPellSlot_Quality, s.quality);
      rig.host.set_slot(k, kPellSlot_ToneFactor, s.tone_factor);
      rig.host.values[kPellSequenceTypeId + k] = float(k % 2 == 0 ? kSequence_Level : kSequence_Curve);
    }
    ASSERT_TRUE(rig.initialize(2));

    // A second of audio, or 20000 frames where a second is shorter.
    const size_t frames = std::max<size_t>(20000, size_t(fs));
    auto left = kv_test::noise(frames, 11), right = kv_test::noise(frames, 12);
    const size_t burst = frames / 3;
    for (size_t n = burst; n < burst + 64; ++n) left[n] = right[n] = kNaN;
    rig.render_stereo(left, right);

    for (size_t n = 0; n < frames; ++n) {
      if (n >= burst && n < burst + 64) continue;
      ASSERT_TRUE(std::isfinite(left[n]) && std::isfinite(right[n])) << (split ? "split, " : "") << "frame " << n;
      ASSERT_LT(std::fabs(left[n]), 1e4f) << (split ? "split, " : "") << "frame " << n;
      ASSERT_LT(std::fabs(right[n]), 1e4f) << (split ? "split, " : "") << "frame " << n;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Rates, PellFiniteOutput, ::testing::ValuesIn(finite_cases()), [](const auto& info) {
  return std::string(info.param.setting.name) + "_" + std::to_string(int(info.param.sample_rate)) + "Hz";
});

}  // namespace
