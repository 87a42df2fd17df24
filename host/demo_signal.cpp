/*
 * Synthesises a clip channel by channel: four sawtooth oscillators are summed, a decaying burst of
 * noise is added on each beat, and the result is faded at both ends. Each channel starts with
 * fresh phases and its own noise generator, so nothing carries over between channels or calls. The
 * levels add up to at most 4 * 0.07 + 0.6 = 0.88, which stays within full scale without clipping.
 */
#include "demo_signal.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace kvhost {
namespace {

constexpr std::array<double, 4> kChordHz = {110.0, 130.81, 164.81, 220.0};
constexpr double kVoiceLevel = 0.07;
constexpr double kDetune = 1.003;     // right channel, for a little width
constexpr double kBeatSeconds = 0.5;  // 120 BPM
constexpr double kHitLevel = 0.6;
constexpr double kHitDecaySeconds = 0.03;
constexpr double kHitLengthSeconds = 0.15;
constexpr double kFadeSeconds = 0.01;  // no click at either end

// xorshift32: a fixed, portable noise sequence.
class Noise {
 public:
  // The seed must not be zero: the shifts and XORs would keep a zero state at zero.
  explicit Noise(std::uint32_t seed) : state_(seed) {}
  double next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_ / 2147483648.0 - 1.0;
  }

 private:
  std::uint32_t state_;
};

}  // namespace

AudioClip make_demo_signal(double seconds, double sample_rate, int channels) {
  AudioClip clip;
  clip.sample_rate = sample_rate;
  const auto frames = static_cast<std::size_t>(std::lround(seconds * sample_rate));
  clip.channels.assign(static_cast<std::size_t>(channels), std::vector<float>(frames));

  for (int channel = 0; channel < channels; ++channel) {
    const double detune = channel == 1 ? kDetune : 1.0;
    std::array<double, kChordHz.size()> phase{};
    Noise noise(0x9E3779B9u + static_cast<std::uint32_t>(channel));
    auto& out = clip.channels[static_cast<std::size_t>(channel)];
    for (std::size_t i = 0; i < frames; ++i) {
      const double t = static_cast<double>(i) / sample_rate;
      double sample = 0.0;
      for (std::size_t v = 0; v < kChordHz.size(); ++v) {
        sample += kVoiceLevel * (2.0 * phase[v] - 1.0);
        phase[v] += kChordHz[v] * detune / sample_rate;
        // Keeping only the fraction holds the phase in [0, 1), which the line above maps to a
        // sawtooth from -1 up to 1.
        phase[v] -= std::floor(phase[v]);
      }
      const double since_beat = std::fmod(t, kBeatSeconds);
      // Drawn on every frame, also between hits, so the noise at a frame depends only on its index
      // and channel.
      const double hiss = noise.next();
      // The hit starts at 0.6, is down to about 0.22 after 0.03 s and to about 0.004 where it is
      // cut off at 0.15 s.
      if (since_beat < kHitLengthSeconds) sample += kHitLevel * std::exp(-since_beat / kHitDecaySeconds) * hiss;
      const double remaining = static_cast<double>(frames - i) / sample_rate;
      // The smallest factor wins, so a clip shorter than both fades still ramps up and down; the
      // first sample is exactly 0.
      sample *= std::min({1.0, t / kFadeSeconds, remaining / kFadeSeconds});
      out[i] = static_cast<float>(sample);
    }
  }
  return clip;
}

}  // namespace kvhost
