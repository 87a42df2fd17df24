// Behaviour every modulation effect shares, checked over a table of effects.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "allocation_counter.h"
#include "core/allpass_vibrator_effect.h"
#include "core/harmonic_generator_effect.h"
#include "core/ring_modulator_effect.h"
#include "core/sub_octave_effect.h"
#include "core/vibrato_delay_effect.h"
#include "signal_helpers.h"

namespace {

constexpr float kT = 1.0f / 44100.0f;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

using Mono_Ptr = std::unique_ptr<KV_Effect_Mono>;
using Stereo_Ptr = std::unique_ptr<KV_Effect_Stereo>;

struct Effect_Case;
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Effect_Case. A failing case is then printed by its name.
void PrintTo(const Effect_Case& c, std::ostream* os);

struct Effect_Case {
  std::string name;
  // Every call builds a new effect, which lets a test compare a used instance with an untouched
  // one at identical settings.
  std::function<Mono_Ptr(float)> mono;         // constructed and set up as a product would
  std::function<Stereo_Ptr(float)> stereo;     // the same settings
  // When false, the tests skip the comparison of process_sample with process_block and check the
  // block path only.
  bool per_sample;                             // process_sample is the block's step
  // Downcasts with static_cast, so it may only be given an effect made by the mono factory of the
  // same row; another type would be undefined behaviour.
  std::function<void(KV_Effect_Mono&)> abuse;  // settings from outside at their worst
};

void PrintTo(const Effect_Case& c, std::ostream* os) { *os << c.name; }

// As the plug-in does: construct, configure, then its Reset hands the period over.
template <class E>
std::unique_ptr<E> ready(std::unique_ptr<E> e, float T) {
  // Has to come after the setters: the effect is handed out with its settings in place and its
  // period already passed over once, as the tests then do again to reset it.
  e->set_sample_period(T);
  return e;
}

// One template configures both the Mono and the Stereo class, so their settings cannot drift
// apart. The exact stereo-to-mono comparison depends on that.
template <class E>
std::unique_ptr<E> vibrato(float T) {
  auto e = std::make_unique<E>(T);
  e->set_rate(3.0f);
  e->set_phase(0.25f);
  e->set_depth(0.004f);
  e->set_delay(0.002f);
  return ready(std::move(e), T);
}

template <class E>
std::unique_ptr<E> allpass(float T) {
  auto e = std::make_unique<E>(T);
  e->set_rate(2.0f);
  e->set_depth(0.003f);
  e->set_delay(0.005f);
  e->set_coefficient(0.6f);
  return ready(std::move(e), T);
}

template <class E>
std::unique_ptr<E> ring(float T) {
  auto e = std::make_unique<E>(T);
  e->set_frequency(440.0f);
  return ready(std::move(e), T);
}

template <class E>
std::unique_ptr<E> harmonic(float T) {
  auto e = std::make_unique<E>(T);
  e->set_output_gain(1.0f);
  e->set_window(0.25f);
  e->set_tone_factor(0.5f);
  return ready(std::move(e), T);
}

template <class E>
std::unique_ptr<E> two_voice(float T) {
  auto e = std::make_unique<E>(T);
  e->set_tone_factor_1(0.5f);
  e->set_tone_factor_2(-0.25f);
  e->set_gain_1(0.7f);
  e->set_gain_2(0.4f);
  return ready(std::move(e), T);
}

// A new effect joins all the tests below by gaining a row here. Both factories of a row must apply
// equal settings, and the abuse function must cast to the class that the row's mono factory
// builds.
std::vector<Effect_Case> cases() {
  return {
      {"Vibrato", vibrato<KV_Vibrato_Delay_Effect_Mono>, vibrato<KV_Vibrato_Delay_Effect_Stereo>, true,
       [](KV_Effect_Mono& m) {
         auto& e = static_cast<KV_Vibrato_Delay_Effect_Mono&>(m);
         e.set_delay(kNaN);
         e.set_depth(kInf);
         e.set_rate(1e30f);
       }},
      {"AllpassVibrator", allpass<KV_Allpass_Vibrator_Effect_Mono>, allpass<KV_Allpass_Vibrator_Effect_Stereo>, true,
       [](KV_Effect_Mono& m) {
         auto& e = static_cast<KV_Allpass_Vibrator_Effect_Mono&>(m);
         e.set_delay(-kInf);
         e.set_depth(kNaN);
         e.set_coefficient(kNaN);
         e.set_phase(kNaN);
       }},
      {"RingModulator", ring<KV_Ring_Modulator_Effect_Mono>, ring<KV_Ring_Modulator_Effect_Stereo>, true,
       [](KV_Effect_Mono& m) { static_cast<KV_Ring_Modulator_Effect_Mono&>(m).set_frequency(kNaN); }},
      {"SubOctave", [](float T) { return ready(std::make_unique<KV_Sub_Octave_Effect_Mono>(T), T); },
       [](float T) { return ready(std::make_unique<KV_Sub_Octave_Effect_Stereo>(T), T); }, false,
       [](KV_Effect_Mono&) {}},
      {"HarmonicGenerator", harmonic<KV_Harmonic_Generator_Effect_Mono>, harmonic<KV_Harmonic_Generator_Effect_Stereo>,
       false,
       [](KV_Effect_Mono& m) {
         auto& e = static_cast<KV_Harmonic_Generator_Effect_Mono&>(m);
         e.set_window(0.0f);
         e.set_tone_factor(1e9f);
       }},
      {"TwoVoiceHarmonicGenerator", two_voice<KV_Two_Voice_Harmonic_Generator_Effect_Mono>,
       two_voice<KV_Two_Voice_Harmonic_Generator_Effect_Stereo>, false,
       [](KV_Effect_Mono& m) {
         auto& e = static_cast<KV_Two_Voice_Harmonic_Generator_Effect_Mono&>(m);
         e.set_window(kNaN);
         e.set_tone_factor_1(kNaN);
         e.set_tone_factor_2(-kInf);
       }},
  };
}

// Long enough to pass several sub-octave chunks (N - N/2 = 2205 frames at 44.1 kHz).
constexpr unsigned kFrames = 6000;

// Takes io by value and returns the processed copy, so the caller's input stays intact for the
// next run. The last slice is shortened: 6000 frames in slices of 4410 run as 4410 and 1590. A
// slice of 0 would never advance.
std::vector<float> run_mono(KV_Effect_Mono& e, std::vector<float> io, unsigned slice) {
  for (unsigned start = 0; start < io.size(); start += slice)
    e.process_block(io.data() + start, std::min<unsigned>(slice, static_cast<unsigned>(io.size()) - start));
  return io;
}

class EveryEffect : public ::testing::TestWithParam<Effect_Case> {
 protected:
  const Effect_Case& effect() const { return GetParam(); }
  std::vector<float> input = kv_test::noise(kFrames, 11);
};

TEST_P(EveryEffect, BlockEqualsItsStepsAndAnySlicing) {
  auto whole = effect().mono(kT);
  const auto reference = run_mono(*whole, input, kFrames);
  // 1 reduces a block to single frames, while 7 and 64 leave a shorter last slice. 2205, 2206 and
  // 4410 end a block exactly on a sub-octave chunk, one frame past it and on two chunks.
  for (unsigned slice : {1u, 7u, 64u, 2205u, 2206u, 4410u}) {
    auto sliced = effect().mono(kT);
    // Equality is exact, so state carried between blocks must give the same float operations
    // wherever the cuts fall.
    ASSERT_EQ(run_mono(*sliced, input, slice), reference) << "slices of " << slice;
  }
  if (effect().per_sample) {
    auto stepped = effect().mono(kT);
    auto io = input;
    for (float& x : io) stepped->process_sample(&x);
    EXPECT_EQ(io, reference);
  }
}

TEST_P(EveryEffect, StereoIsTwoMonoChannelsSharingOneModulation) {
  // The second channel gets different noise; with equal channels, crosstalk or a swap would go
  // unnoticed.
  const auto other = kv_test::noise(kFrames, 12);
  auto left = effect().mono(kT), right = effect().mono(kT);
  auto stereo = effect().stereo(kT);
  auto l = input, r = other;
  // 6000 frames make eleven blocks of 512 and a last one of 368. The mono runs below are cut in
  // the same way.
  for (unsigned start = 0; start < kFrames; start += 512) {
    const unsigned n = std::min(512u, kFrames - start);
    stereo->process_block(l.data() + start, r.data() + start, n);
  }
  EXPECT_EQ(l, run_mono(*left, input, 512));
  EXPECT_EQ(r, run_mono(*right, other, 512));
  if (effect().per_sample) {
    auto stepped = effect().stereo(kT);
    float a = 0.25f, b = -0.5f;
    stepped->process_sample(&a, &b);
    auto ml = effect().mono(kT), mr = effect().mono(kT);
    float x = 0.25f, y = -0.5f;
    ml->process_sample(&x);
    mr->process_sample(&y);
    EXPECT_EQ(a, x);
    EXPECT_EQ(b, y);
  }
}

TEST_P(EveryEffect, ABlockWritesOnlyItsFramesAndAnEmptyOneNothing) {
  constexpr float kCanary = 12345.0f;
  auto e = effect().mono(kT);
  auto fresh = effect().mono(kT);
  std::vector<float> buffer{0.5f, kCanary};
  e->process_block(buffer.data(), 0);
  EXPECT_EQ(buffer, (std::vector<float>{0.5f, kCanary}));
  // Nothing moved: the effect still runs as a fresh one.
  EXPECT_EQ(run_mono(*e, input, 100), run_mono(*fresh, input, 100));

  // 65 samples are copied but 64 are processed, so the last one guards the end of the block.
  std::vector<float> io(input.begin(), input.begin() + 65);
  io[64] = kCanary;
  e->process_block(io.data(), 64);
  EXPECT_EQ(io[64], kCanary);

  auto stereo = effect().stereo(kT);
  std::vector<float> l(input.begin(), input.begin() + 65), r = l;
  l[64] = r[64] = kCanary;
  stereo->process_block(l.data(), r.data(), 0);
  EXPECT_EQ(l[0], input[0]);
  stereo->process_block(l.data(), r.data(), 64);
  EXPECT_EQ(l[64], kCanary);
  EXPECT_EQ(r[64], kCanary);
}

TEST_P(EveryEffect, ResetWithTheSamePeriodClearsStateAndKeepsSettings) {
  auto used = effect().mono(kT);
  // The output is thrown away; this run only fills the effect with history for the reset to clear.
  run_mono(*used, input, 333);
  used->set_sample_period(kT);
  auto fresh = effect().mono(kT);
  EXPECT_EQ(run_mono(*used, input, 333), run_mono(*fresh, input, 333));

  auto stereo = effect().stereo(kT);
  auto l = input, r = input;
  stereo->process_block(l.data(), r.data(), kFrames);
  stereo->set_sample_period(kT);
  l = input;
  r = input;
  stereo->process_block(l.data(), r.data(), kFrames);
  EXPECT_EQ(l, run_mono(*effect().mono(kT), input, kFrames));
}

TEST_P(EveryEffect, ARoundTripThroughAnotherRateRunsAsNew) {
  auto e = effect().mono(kT);
  // 96 kHz replaces whatever depends on the rate. To match a new effect after the return, the
  // settings must survive both changes, and derived values must be recomputed from them and not
  // scaled step by step.
  e->set_sample_period(1.0f / 96000.0f);
  const auto at_96k = run_mono(*e, input, 512);
  for (float y : at_96k) ASSERT_TRUE(std::isfinite(y));
  e->set_sample_period(kT);
  EXPECT_EQ(run_mono(*e, input, 512), run_mono(*effect().mono(kT), input, 512));
}

// A rate that falls must not leave the oversampling filters above the new
// Nyquist frequency.
TEST_P(EveryEffect, AFallInRateStaysStable) {
  // Starts high so that a cutoff kept from the old rate would be far too high. A cutoff at 0.45 of
  // the rate, as the harmonic generator has, is 86400 Hz at 192 kHz, while a filter running at
  // twice 44.1 kHz has its Nyquist frequency at 44100 Hz.
  auto e = effect().mono(1.0f / 192000.0f);
  e->set_sample_period(kT);
  auto stereo = effect().stereo(1.0f / 192000.0f);
  stereo->set_sample_period(kT);
  auto l = input, r = input;
  stereo->process_block(l.data(), r.data(), kFrames);
  const auto y = run_mono(*e, input, 512);
  for (std::size_t i = 0; i < y.size(); ++i) {
    // The bound is loose on purpose of catching growth, not of fixing a level. A NaN fails it too,
    // because the comparison is then false.
    ASSERT_LT(std::fabs(y[i]), 4.0f) << i;
    ASSERT_LT(std::fabs(l[i]), 4.0f) << i;
  }
}

// Under the address sanitizer this shows that no read or write leaves its array.
TEST_P(EveryEffect, WildInputsAndSettingsStayInsideTheArrays) {
  auto e = effect().mono(kT);
  std::vector<float> wild{kNaN, kInf, -kInf, 1e30f, -1e30f, 0.0f, std::numeric_limits<float>::denorm_min()};
  for (int i = 0; i < 5; ++i) wild.insert(wild.end(), wild.begin(), wild.begin() + 7);
  e->process_block(wild.data(), static_cast<unsigned>(wild.size()));
  // Needed before the finite check: a NaN held in a delay line or a recursive filter would
  // otherwise come back in later output.
  e->set_sample_period(kT);
  const auto after = run_mono(*e, input, 256);
  for (float y : after) ASSERT_TRUE(std::isfinite(y)) << "a reset clears what the wild input left";

  // From here on no output value is checked, since the settings themselves may be NaN or infinite.
  // What counts is that indices derived from them stay within the arrays, both before and after
  // the reset.
  effect().abuse(*e);
  auto io = input;
  e->process_block(io.data(), kFrames);
  e->process_block(wild.data(), static_cast<unsigned>(wild.size()));
  e->set_sample_period(kT);
  e->process_block(io.data(), kFrames);
}

TEST_P(EveryEffect, ProcessingAllocatesNothing) {
  auto e = effect().mono(kT);
  auto stereo = effect().stereo(kT);
  auto io = input, r = input;
  // Read after the effects and the buffers exist, because building them allocates. Only the two
  // process_block calls lie between the readings, so nothing else may be added there.
  const std::size_t before = kv_test::allocations();
  e->process_block(io.data(), kFrames);
  stereo->process_block(io.data(), r.data(), kFrames);
  EXPECT_EQ(kv_test::allocations(), before);
}

// The row's name becomes the end of the test name, as in
// Effects/EveryEffect.ProcessingAllocatesNothing/Vibrato. GoogleTest requires these names to be
// unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Effects, EveryEffect, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
