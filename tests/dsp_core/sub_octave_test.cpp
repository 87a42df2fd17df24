#include "core/sub_octave_effect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <new>
#include <numbers>
#include <vector>

#include "signal_helpers.h"

namespace {

constexpr float kRate = 44100.0f;
constexpr float kT = 1.0f / kRate;

// Amplitude of the component at f Hz over the frames from start on.
double amplitude_at(const std::vector<float>& y, double f, std::size_t start) {
  double s = 0.0, c = 0.0;
  for (std::size_t n = start; n < y.size(); ++n) {
    s += y[n] * std::sin(2.0 * std::numbers::pi * f * n / kRate);
    c += y[n] * std::cos(2.0 * std::numbers::pi * f * n / kRate);
  }
  // Combining both correlations makes the result independent of phase; start must lie before the
  // end of y, or the divisor is zero.
  return 2.0 * std::hypot(s, c) / static_cast<double>(y.size() - start);
}

std::vector<float> render_sine(double f, std::size_t frames) {
  KV_Sub_Octave_Effect_Mono e(kT);
  e.set_sample_period(kT);
  std::vector<float> io(frames);
  for (std::size_t n = 0; n < frames; ++n)
    io[n] = static_cast<float>(0.5 * std::sin(2.0 * std::numbers::pi * f * n / kRate));
  // The last block is shorter when frames is no multiple of 512: 26460 frames leave 348.
  for (std::size_t start = 0; start < frames; start += 512)
    e.process_block(io.data() + start, static_cast<unsigned>(std::min<std::size_t>(512, frames - start)));
  return io;
}

// Memory runs out for every store while it lives.
class Failing_Store_Memory {
 public:
  // Installs the refusing functions and keeps the ones they replace, which the destructor puts
  // back.
  Failing_Store_Memory() : previous(kv_replace_store_memory({&refuse, &release_nothing})) {}
  ~Failing_Store_Memory() { kv_replace_store_memory(previous); }
  // A copy would restore the previous memory a second time, possibly while the other object still
  // relies on the refusal.
  Failing_Store_Memory(const Failing_Store_Memory&) = delete;
  Failing_Store_Memory& operator=(const Failing_Store_Memory&) = delete;

 private:
  static void* refuse(std::size_t) { return nullptr; }
  static void release_nothing(void*, std::size_t) {}  // nothing was handed out
  KV_Store_Memory previous;
};

TEST(SubOctave, ARateChangeWithoutMemoryKeepsTheGrainsAndTheNextResetTriesAgain) {
  KV_Sub_Octave_Effect_Stereo e(kT);
  {
    // Lives only in this inner scope, so the later rate change can allocate again.
    Failing_Store_Memory no_memory;
    EXPECT_THROW(e.set_sample_period(1.0f / 96000.0f), std::bad_alloc);
  }
  EXPECT_EQ(e.get_grain_length(), 4410u) << "the grains of the rate it had";
  // 20000 frames run through more than four grains, so a length changed without its store would
  // have a chance to show.
  auto left = kv_test::noise(20000, 1), right = kv_test::noise(20000, 2);
  e.process_block(left.data(), right.data(), 20000);
  for (float y : left) ASSERT_TRUE(std::isfinite(y));
  // Repeats the period that failed: the effect must not take it as already set and skip the
  // allocation.
  e.set_sample_period(1.0f / 96000.0f);
  EXPECT_EQ(e.get_grain_length(), 9600u);
}

TEST(SubOctave, GrainsAreATenthOfASecond) {
  KV_Sub_Octave_Effect_Mono e(kT);
  EXPECT_EQ(e.get_grain_length(), 4410u);
  e.set_sample_period(1.0f / 96000.0f);
  EXPECT_EQ(e.get_grain_length(), 9600u);
}

TEST(SubOctave, SilenceStaysSilentAndAConstantSettlesToItself) {
  KV_Sub_Octave_Effect_Mono e(kT);
  e.set_sample_period(kT);
  std::vector<float> silence(10000, 0.0f);
  e.process_block(silence.data(), 10000);
  for (float y : silence) ASSERT_EQ(y, 0.0f);

  e.set_sample_period(kT);
  std::vector<float> io(4 * 4410, 0.8f);
  e.process_block(io.data(), static_cast<unsigned>(io.size()));
  // After two grain lengths the overlapping grains must add up to unity gain.
  for (std::size_t n = 2 * 4410; n < io.size(); ++n) ASSERT_NEAR(io[n], 0.8f, 0.01f) << n;
}

TEST(SubOctave, EightHundredEightyHertzComesOutAnOctaveDown) {
  const auto y = render_sine(880.0, 6 * 4410);
  // The measured 17640 samples are 0.4 s, which holds whole cycles of both frequencies (176 and
  // 352), so neither leaks into the other's reading.
  const double sub = amplitude_at(y, 440.0, 2 * 4410), same = amplitude_at(y, 880.0, 2 * 4410);
  EXPECT_GT(sub, 0.3);
  EXPECT_GT(sub, 10.0 * same);
}

// The two grains of a pair start half a grain (50 ms) apart: inputs at odd
// multiples of 10 Hz cancel in the sum.
TEST(SubOctave, OddMultiplesOfTenHertzCancel) {
  // In 50 ms, 870 Hz makes 43.5 cycles and 1010 Hz 50.5, so the two grains are opposed; the 880 Hz
  // used above makes 44 and adds up.
  for (double f : {870.0, 1010.0}) {
    const auto y = render_sine(f, 6 * 4410);
    EXPECT_LT(amplitude_at(y, f / 2.0, 2 * 4410), 0.02) << f;
  }
}

// From set_sample_period on, the upsampling filter runs at the doubled rate:
// a 9 kHz input comes out at 4.5 kHz, attenuated as the 5 kHz, Q 0.9 low-pass
// at 88.2 kHz attenuates 9 kHz (one left at the base rate passes three times
// as much).
TEST(SubOctave, TheUpsamplingFilterRunsAtTheDoubledRateAfterAReset) {
  KV_LowPass_BiQuad_Mono doubled(kT * 0.5f);
  doubled.set_frequency(5000.0f);
  doubled.set_q(0.9f);
  const auto& c = doubled.coefficients();
  const double gain = kv_test::biquad_gain(c.nb0, c.nb1, c.nb2, c.na1, c.na2, 9000.0, 2.0 * kRate);
  ASSERT_NEAR(gain, 0.31, 0.01);
  const auto y = render_sine(9000.0, 6 * 4410);
  EXPECT_NEAR(amplitude_at(y, 4500.0, 2 * 4410), 0.5 * gain, 0.05 * 0.5 * gain);
}

TEST(SubOctave, StereoProcessesEachChannelWithItsOwnGrains) {
  KV_Sub_Octave_Effect_Stereo s(kT);
  s.set_sample_period(kT);
  KV_Sub_Octave_Effect_Mono m(kT);
  m.set_sample_period(kT);
  auto l = kv_test::noise(9000, 21);
  std::vector<float> r(9000, 0.0f);
  auto mono = l;
  s.process_block(l.data(), r.data(), 9000);
  m.process_block(mono.data(), 9000);
  // Noise on the left only: it must match the mono effect bit for bit, and the silent right
  // channel would show any leak.
  EXPECT_EQ(l, mono);
  for (float y : r) ASSERT_EQ(y, 0.0f);
}

TEST(SubOctave, ProcessSampleLeavesTheSampleAlone) {
  KV_Sub_Octave_Effect_Mono e(kT);
  float x = 0.3f;
  // Only process_block produces the octave; a single sample passes unchanged.
  e.process_sample(&x);
  EXPECT_EQ(x, 0.3f);
}

}  // namespace
