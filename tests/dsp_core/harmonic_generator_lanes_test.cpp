// The harmonic generators' block loop gives the bits of the generator written
// out one doubled-rate sample and one tap at a time, Mono and Stereo, sample by
// sample over blocks of 0 to 512 frames with the tone factor, the window and
// the gain changed between blocks. What a block leaves in the filters, the
// line and the ramps shows in every block after it.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <vector>

#include "core/harmonic_generator_effect.h"
#include "core/oversampling.h"
#include "core/stereo_frame.h"
#include "signal_helpers.h"

namespace {

constexpr float kT = 1.0f / 48000.0f;

// The generator's steps, with the library's filters, line and ramps.
template <class Filter, class Line, class Frame>
struct Reference_Generator {
  Filter up{kT / 2.0f}, down{kT / 2.0f};
  Line line{(1.0f / kT) * 2.0f, 0.6f};
  KV_Ramp_LFO ramp_a{kT / 2.0f, 0.0f, 0.0f}, ramp_b{kT / 2.0f, 0.0f, 0.5f};
  float tone_factor = 0.0f, window = 0.2f, minimum_delay = 4.0f * (kT / 2.0f), gain = 0.0f;
  bool sweep_down = false;

  Reference_Generator() { kv_oversampling::tune(up, down, kv_oversampling::filter_cutoff(1.0f / kT), 0.95f); }

  void restart_ramps() {
    sweep_down = tone_factor < 0.0f;
    ramp_a.set_frequency(std::fabs(tone_factor) / window);
    ramp_b.set_frequency(std::fabs(tone_factor) / window);
  }
  void set_tone_factor(float t) {
    if (t == tone_factor) return;
    tone_factor = t;
    restart_ramps();
  }
  void set_window(float w) {
    if (w == window) return;
    window = w;
    restart_ramps();
  }
  float delay(float p) const {
    return sweep_down ? p * window + minimum_delay : static_cast<float>((1.0 - p) * window + minimum_delay);
  }
  Frame taps() {
    const float p1 = ramp_a.tick(), p2 = ramp_b.tick();
    const float g1 = ramp_a.crossfade_window(p1), g2 = ramp_b.crossfade_window(p2);
    return g1 * kv_frame::read(line, delay(p1)) + g2 * kv_frame::read(line, delay(p2));
  }
  Frame step(Frame x) {
    const Frame u0 = kv_frame::filter(up, x);
    const Frame u1 = kv_frame::filter(up, Frame{});
    kv_frame::write(line, u0);
    const Frame ya = taps();
    kv_frame::write(line, u1);
    const Frame yb = taps();
    kv_frame::filter(down, ya);
    return gain * kv_frame::filter(down, yb);
  }
};

// What changes before a block: tone factor, window and output gain.
struct Setting {
  float tone_factor, window, gain;
};

template <class Effect, class Reference>
void apply(const Setting& s, Effect& e, Reference& r) {
  e.set_tone_factor(s.tone_factor);
  e.set_window(s.window);
  e.set_output_gain(s.gain);
  r.set_tone_factor(s.tone_factor);
  r.set_window(s.window);
  r.gain = s.gain;
}

bool same_bits(float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); }

// Empty, one frame, odd, the longest; up, down, still and frozen sweeps, a
// window change that restarts the ramps, and more than a line's length of
// input in all, so that the writes go round the line.
std::vector<unsigned> block_lengths() {
  std::vector<unsigned> lengths = {0, 1, 2, 7, 64, 301, 512, 0, 13};
  lengths.resize(lengths.size() + 60, 512);  // 0.64 s at 48 kHz: past the 0.6 s line
  lengths.insert(lengths.end(), {100, 3});
  return lengths;
}
const Setting kSettings[] = {{1.5f, 0.25f, 1.0f}, {0.5f, 0.25f, 1.0f}, {-0.5f, 0.25f, 0.7f}, {0.0f, 0.25f, 1.0f},
                             {2.0f, 0.1f, 1.0f},  {-1.0f, 0.1f, 0.5f}, {1.0f, 0.25f, 1.0f}};

unsigned total_frames() {
  unsigned n = 0;
  for (unsigned l : block_lengths()) n += l;
  return n;
}

TEST(HarmonicGeneratorLanes, MonoBlocksGiveTheOneTapStepsBits) {
  KV_Harmonic_Generator_Effect_Mono effect(kT);
  Reference_Generator<KV_LowPass_BiQuad_Mono, KV_Fractional_Delay_Line_Linear_Interpolation_Mono, float> reference;
  const auto x = kv_test::noise(total_frames(), 5u);
  unsigned at = 0, block = 0;
  for (unsigned n : block_lengths()) {
    SCOPED_TRACE(::testing::Message() << "block " << block << " of " << n << " frames");
    apply(kSettings[block++ % std::size(kSettings)], effect, reference);
    std::vector<float> io(x.begin() + at, x.begin() + at + n);
    effect.process_block(io.data(), n);
    for (unsigned i = 0; i < n; ++i) {
      const float y = reference.step(x[at + i]);
      ASSERT_TRUE(same_bits(io[i], y)) << "frame " << i << ": " << io[i] << " against " << y;
    }
    at += n;
  }
}

TEST(HarmonicGeneratorLanes, StereoBlocksGiveTheOneTapStepsBits) {
  KV_Harmonic_Generator_Effect_Stereo effect(kT);
  Reference_Generator<KV_LowPass_BiQuad_Stereo, KV_Fractional_Delay_Line_Linear_Interpolation_Stereo, KV_Stereo_Frame>
      reference;
  const auto left = kv_test::noise(total_frames(), 5u), right = kv_test::noise(total_frames(), 9u);
  unsigned at = 0, block = 0;
  for (unsigned n : block_lengths()) {
    SCOPED_TRACE(::testing::Message() << "block " << block << " of " << n << " frames");
    apply(kSettings[block++ % std::size(kSettings)], effect, reference);
    std::vector<float> l(left.begin() + at, left.begin() + at + n), r(right.begin() + at, right.begin() + at + n);
    effect.process_block(l.data(), r.data(), n);
    for (unsigned i = 0; i < n; ++i) {
      const KV_Stereo_Frame y = reference.step({left[at + i], right[at + i]});
      ASSERT_TRUE(same_bits(l[i], y.left) && same_bits(r[i], y.right))
          << "frame " << i << ": " << l[i] << ", " << r[i] << " against " << y.left << ", " << y.right;
    }
    at += n;
  }
}

}  // namespace
